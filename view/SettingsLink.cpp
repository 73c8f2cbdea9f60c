// SPDX-License-Identifier: MIT
// The registered settings record.
#include "view/SettingsLink.h"

namespace {
ZINISettings*& Registered() {
    static ZINISettings* settings = nullptr;
    return settings;
}
} // namespace

void SettingsLink::Set(ZINISettings* settings) {
    Registered() = settings;
}

ZINISettings* SettingsLink::Get() {
    return Registered();
}
