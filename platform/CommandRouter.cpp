// SPDX-License-Identifier: MIT
// The command route and the enabling of the actions.
#include "platform/CommandRouter.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>

CommandRouter::CommandRouter(QObject* parent) : QObject(parent) {}

QAction* CommandRouter::Action(int id) {
    auto it = actions_.find(id);
    if (it != actions_.end())
        return it->second;
    auto* action = new QAction(this);
    action->setData(id);
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
    actions_.emplace(id, action);
    return action;
}

bool CommandRouter::HasAction(int id) const {
    return actions_.count(id) != 0;
}

std::vector<int> CommandRouter::Commands() const {
    std::vector<int> ids;
    for (const auto& entry : actions_)
        ids.push_back(entry.first);
    return ids;
}

void CommandRouter::SetStartHook(std::function<QWidget*()> hook) {
    startHook_ = std::move(hook);
}

void CommandRouter::SetTail(std::vector<QObject*> tail) {
    tail_.clear();
    for (QObject* o : tail)
        tail_.emplace_back(o);
}

std::vector<QObject*> CommandRouter::Tail() const {
    std::vector<QObject*> tail;
    for (const QPointer<QObject>& o : tail_)
        if (o)
            tail.push_back(o.data());
    return tail;
}

std::vector<CommandTarget*> CommandRouter::Route() const {
    std::vector<CommandTarget*> route;
    const auto add = [&route](QObject* o) {
        auto* t = dynamic_cast<CommandTarget*>(o);
        if (t && std::find(route.begin(), route.end(), t) == route.end())
            route.push_back(t);
    };
    QWidget* start = startHook_ ? startHook_() : nullptr;
    if (!start)
        start = QApplication::focusWidget();
    for (QObject* o = start; o; o = o->parent())
        add(o);
    for (const QPointer<QObject>& o : tail_)
        if (o)
            add(o.data());
    return route;
}

CommandTarget* CommandRouter::Handler(int id, CommandState* state) const {
    for (CommandTarget* t : Route()) {
        CommandState s;
        if (t->CommandEnable(id, s)) {
            if (state)
                *state = s;
            return t;
        }
    }
    return nullptr;
}

bool CommandRouter::Dispatch(int id) {
    CommandState state;
    CommandTarget* target = Handler(id, &state);
    const bool ran = target && state.enabled;
    if (ran)
        target->CommandRun(id);
    // The command may have closed windows or changed the selection.
    RequestUpdate();
    return ran;
}

void CommandRouter::Update() {
    updatePending_ = false;
    for (const auto& [id, action] : actions_) {
        CommandState state;
        const bool handled = Handler(id, &state) != nullptr;
        action->setEnabled(handled && state.enabled);
        // Any item can carry a check mark, as on the old platform.
        if (handled && state.checked && !action->isCheckable())
            action->setCheckable(true);
        if (action->isCheckable())
            action->setChecked(handled && state.checked);
    }
}

void CommandRouter::RequestUpdate() {
    if (updatePending_)
        return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (updatePending_)
            Update();
    });
}
