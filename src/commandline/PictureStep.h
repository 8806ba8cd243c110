#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <memory>

class CommodoreScreen;

// The screen's picture is drawn by a module of its own (Qt's GUI classes draw the glyphs), which
// only a command that draws one loads: every other command loads no GUI library.
namespace pictureStep {

// The names and types of the picture module's functions.
constexpr const char* kApplicationFunction = "textconvertPictureApplication";
constexpr const char* kPngFunction = "textconvertPicturePng";
// Makes the application the drawing needs, on the offscreen platform.
using ApplicationFunction = QCoreApplication* (*)(int* argc, char** argv);
// The picture of `screen` as a PNG file's bytes, or empty bytes with `failure` saying why.
using PngFunction = void (*)(const CommodoreScreen* screen, QByteArray* bytes, QString* failure);

// Loads the picture module and makes its application; null, with `failure` saying why, when the
// module cannot be loaded.
std::unique_ptr<QCoreApplication> application(int& argc, char** argv, QString& failure);

struct Png {
    QByteArray bytes;
    QString failure;
};
// The picture at one pixel per screen pixel as a PNG file's bytes, through the module that
// application() loaded.
Png pngOf(const CommodoreScreen& screen);

} // namespace pictureStep
