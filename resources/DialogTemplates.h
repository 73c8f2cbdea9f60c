// SPDX-License-Identifier: MIT
// The dialog templates, looked up by number across the tables of each subsystem.
#pragma once

#include "resources/DialogTemplate.h"

#include <vector>

// The template numbered id, or null. Searches the meter, engine, shell, view and settings tables.
const DialogTemplateData* FindDialogTemplate(int id);

// The tables, one per subsystem, each built once.
const std::vector<DialogTemplateData>& MeterDialogTemplates();
const std::vector<DialogTemplateData>& EngineDialogTemplates();
const std::vector<DialogTemplateData>& ShellDialogTemplates();
const std::vector<DialogTemplateData>& ViewDialogTemplates();
const std::vector<DialogTemplateData>& SettingsDialogTemplates();
