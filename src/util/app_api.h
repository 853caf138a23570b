#pragma once
// App is built with hidden symbols; RAVO_APP_API marks what its host program reaches.
#include <QtCore/qcompilerdetection.h>

#define RAVO_APP_API Q_DECL_EXPORT
