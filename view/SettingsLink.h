// SPDX-License-Identifier: MIT
// Where the archive windows find the program's settings record.
#pragma once

class ZINISettings;

// The application registers its record once it exists; tests register one of their own.
// While none is registered, windows start from the record's defaults and write nothing back.
class SettingsLink {
public:
    static void Set(ZINISettings* settings);
    static ZINISettings* Get();
};
