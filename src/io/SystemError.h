#pragma once

#include <QString>

// The system's own words for an error number, such as "No space left on device".
QString systemErrorText(int error);
