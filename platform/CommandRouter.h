// SPDX-License-Identifier: MIT
// One action per command number and the route that gives each command to its handler.
#pragma once

#include "platform/CommandTarget.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QWidget;

// The route of a command: the focused widget and its parents, then the fixed tail (the MDI
// client, the frame, the application object). The first target that handles the command runs
// it. An action is enabled exactly while a target on the route handles its command and that
// target's rule allows it; its check mark is the handler's. States are recomputed by Update,
// which the owner calls when a menu is about to show, on focus changes, after selection changes
// and after each command; RequestUpdate coalesces such calls into one queued update.
class CommandRouter : public QObject {
    Q_OBJECT

public:
    explicit CommandRouter(QObject* parent = nullptr);

    // The action of command id, created on first use (owned by the router).
    QAction* Action(int id);
    bool HasAction(int id) const;
    // Every command number with an action.
    std::vector<int> Commands() const;

    // Where the route starts: the widget with the focus when the hook returns null.
    void SetStartHook(std::function<QWidget*()> hook);
    // The fixed end of the route, in order.
    void SetTail(std::vector<QObject*> tail);
    // The fixed end as it stands: the objects of the last SetTail that still exist, in order.
    std::vector<QObject*> Tail() const;

    // The targets on the route now, first to last, each once.
    std::vector<CommandTarget*> Route() const;
    // The first target on the route that handles id, with its state; null if none.
    CommandTarget* Handler(int id, CommandState* state = nullptr) const;
    // Runs id on its handler when it is enabled; true if it ran. States are updated afterwards.
    bool Dispatch(int id);
    // Recomputes every action's enabled and checked state now.
    void Update();
    // Schedules one Update on the event loop.
    void RequestUpdate();

private:
    std::map<int, QAction*> actions_;
    std::function<QWidget*()> startHook_;
    std::vector<QPointer<QObject>> tail_;
    bool updatePending_ = false;
};
