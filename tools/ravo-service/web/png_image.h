#pragma once

#include <QByteArray>
#include <QList>

namespace ravo::service {

// A minimal PNG writer (8-bit RGB, no filtering) for the generated node icons and banner
// pictures: the emulator needs real images but no GUI library.
QByteArray stripedPng(int width, int height, const QList<quint32> &stripeColours);

} // namespace ravo::service
