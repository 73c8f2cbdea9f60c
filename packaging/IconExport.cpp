// SPDX-License-Identifier: MIT
// Build tool: draws the program's icon as the PNG files and the SVG file the install tree holds.
#include "resources/ResourceImages.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int kIcon = 1001;

// One run of same-coloured pixels grown into the tallest rectangle that still holds only that
// colour; the icon is drawn from axis-aligned shapes without antialiasing, so few such
// rectangles make it up exactly.
struct Box {
    int x, y, w, h;
    QRgb colour;
};

Box Grow(const QImage& image, std::vector<char>& taken, int x, int y) {
    const int side = image.width();
    const QRgb colour = image.pixel(x, y);
    int w = 0;
    while (x + w < side && !taken[y * side + x + w] && image.pixel(x + w, y) == colour)
        ++w;
    int h = 1;
    for (bool same = true; same && y + h < side; h += same ? 1 : 0) {
        for (int i = 0; i < w && same; ++i)
            same = !taken[(y + h) * side + x + i] && image.pixel(x + i, y + h) == colour;
    }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            taken[(y + j) * side + x + i] = 1;
    return {x, y, w, h, colour};
}

std::vector<Box> Boxes(const QImage& image) {
    std::vector<Box> boxes;
    std::vector<char> taken(size_t(image.width()) * image.height(), 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (taken[y * image.width() + x])
                continue;
            const Box box = Grow(image, taken, x, y);
            if (qAlpha(box.colour) != 0)
                boxes.push_back(box);
        }
    }
    return boxes;
}

// The icon as vector rectangles traced from its largest rendering, so that the SVG shows
// exactly what the program draws.
bool WriteSvg(const QString& fileName, const QImage& image) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    const int side = image.width();
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << side << "\" height=\"" << side
        << "\" viewBox=\"0 0 " << side << ' ' << side << "\" shape-rendering=\"crispEdges\">\n";
    for (const Box& b : Boxes(image.convertToFormat(QImage::Format_ARGB32))) {
        const QColor c = QColor::fromRgba(b.colour);
        out << "  <rect x=\"" << b.x << "\" y=\"" << b.y << "\" width=\"" << b.w << "\" height=\""
            << b.h << "\" fill=\"" << c.name(QColor::HexRgb) << '"';
        if (c.alpha() != 255)
            out << " fill-opacity=\"" << QString::number(c.alphaF(), 'f', 3) << '"';
        out << "/>\n";
    }
    out << "</svg>\n";
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFile::NoError;
}

} // namespace

// quillbox-icons DIR SIZE...: DIR/SIZExSIZE/apps/quillbox-lite.png for each size, and
// DIR/scalable/apps/quillbox-lite.svg traced from the largest.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString dir = QFile::decodeName(argv[1]);
    int largest = 0;
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString sub = dir + QStringLiteral("/%1x%1/apps").arg(size);
        if (size <= 0 || !QDir().mkpath(sub) ||
            !ResourceIconImage(kIcon, size).save(sub + QStringLiteral("/quillbox-lite.png"))) {
            std::fprintf(stderr, "%s: cannot write the %s-pixel icon\n", argv[0], argv[i]);
            return 1;
        }
        largest = std::max(largest, size);
    }
    if (!QDir().mkpath(dir + QStringLiteral("/scalable/apps")) ||
        !WriteSvg(dir + QStringLiteral("/scalable/apps/quillbox-lite.svg"),
                  ResourceIconImage(kIcon, largest))) {
        std::fprintf(stderr, "%s: cannot write the scalable icon\n", argv[0]);
        return 1;
    }
    return 0;
}
