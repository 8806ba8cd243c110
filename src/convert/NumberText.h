#pragma once

#include <QString>

// Decimal text of a number with one leading blank before a non-negative number and a minus sign
// before a negative one: 12 gives " 12", -3 gives "-3".
QString NumberText(long long value);

// Caption of a count label: NumberText of the count followed by " Bytes".
QString ByteCountCaption(long long count);
