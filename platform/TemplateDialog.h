// SPDX-License-Identifier: MIT
// The base of every dialog built from a template: build, control lookup, transfer, commands.
#pragma once

#include "platform/DialogBuilder.h"
#include "platform/DropGuard.h"

#include <QDialog>
#include <QString>

class QShowEvent;

// Built from a template by DialogBuilder; controls are found by number. Push buttons, Escape and
// the close request reach Command with the control number (Escape and close as Cancel, 2), and
// Command answers the numbers every dialog shares:
//   OK (1)     asks CanClose; if it agrees, TransferOut writes the controls back, then done(1);
//   Cancel (2) done(2), the transfer buffer untouched;
//   Help (988) opens the index of the help file given at construction (nothing without one).
// A derived dialog overrides Command for its own numbers and passes the rest on.
//
// The transfer buffer belongs to the derived dialog, which copies it into its controls in
// TransferIn and back out in TransferOut, in the order the template creates the controls.
// TransferIn runs from SetupWindow, which the most derived constructor calls once its members
// are whole (a virtual call from this constructor would not reach the derived hooks); showing a
// dialog that has not been set up yet runs it then.
//
// With Drops::OffWhileExists the dialog holds a DropGuard on its parent from construction to
// destruction, so the frame and its MDI client take no dropped files while it exists.
class TemplateDialog : public QDialog {
    Q_OBJECT

public:
    enum class Drops { Untouched, OffWhileExists };

    // Builds template templateId; a number with no template gives an empty dialog.
    TemplateDialog(QWidget* parent, int templateId, Drops drops, const QString& helpFile = {});
    // Builds the given template (a copy is not kept).
    TemplateDialog(QWidget* parent, const DialogTemplateData& t, Drops drops,
                   const QString& helpFile = {});
    ~TemplateDialog() override;

    // The control numbered id if it is a T; null when there is none or it is another kind.
    template <class T = QWidget> T* Control(int id) const {
        return qobject_cast<T*>(DialogBuilder::Control(this, id));
    }

    // Carries out command id as a click on control id would.
    virtual void Command(int id);
    // Whether SetupWindow has run.
    bool IsSetUp() const { return setUp_; }

protected:
    // Runs TransferIn the first time; later calls do nothing.
    void SetupWindow();
    // Copies the transfer buffer into the controls. Does nothing here.
    virtual void TransferIn();
    // Copies the controls into the transfer buffer; called by OK only. Does nothing here.
    virtual void TransferOut();
    // Asked by OK before anything is written back; false keeps the dialog open. True here.
    virtual bool CanClose();
    // Opens the help file's index, owned by this dialog.
    void Help();

    void showEvent(QShowEvent* event) override;

private:
    DropGuard drops_;
    QString helpFile_;
    bool setUp_ = false;
};
