# SPDX-License-Identifier: MIT
# placeholder
def run(opts):
    return []
