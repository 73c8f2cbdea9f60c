// SPDX-License-Identifier: MIT
// A stand-in for a window entries are dragged onto: it keeps every block delivered to it.
#pragma once

#include "engine/DropTarget.h"

#include <QStringList>
#include <QWidget>
#include <vector>

class TargetWindow : public QWidget {
public:
    std::vector<DropBlock> blocks;

    // This window as a run's drop target, the block going into blocks.
    DropTarget Target(QPoint point = QPoint(12, 34), bool nonClient = true) {
        return {this, [this](DropBlock b) { blocks.push_back(std::move(b)); }, point, nonClient};
    }
    // The names of one delivered block.
    QStringList Names(size_t block = 0) const {
        QStringList names;
        for (int i = 0; i < blocks.at(block).Count(); ++i)
            names << blocks.at(block).FileName(i);
        return names;
    }
};
