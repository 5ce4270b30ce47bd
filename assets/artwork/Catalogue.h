#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace dt::art {

struct Picture {
    QString name; // file name without ".png"
    QImage image;
};

// Every picture of the skin, in a fixed order.
std::vector<Picture> renderCatalogue();

} // namespace dt::art
