// SPDX-License-Identifier: MIT
// Looks a dialog template up by number in each subsystem's table.
#include "resources/DialogTemplates.h"

const DialogTemplateData* FindDialogTemplate(int id) {
    for (const auto* table :
         {&MeterDialogTemplates(), &EngineDialogTemplates(), &ShellDialogTemplates(),
          &ViewDialogTemplates(), &SettingsDialogTemplates()}) {
        for (const DialogTemplateData& t : *table) {
            if (t.id == id)
                return &t;
        }
    }
    return nullptr;
}
