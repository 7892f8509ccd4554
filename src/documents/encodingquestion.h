#pragma once

#include "documents/textencoding.h"

#include <QString>
#include <QStringView>

class QWidget;

namespace EncodingQuestion {

// Whether text may be written to path in *encoding. True at once when the
// encoding holds every character of it; otherwise the user is asked, naming
// the characters, whether to save it as UTF-8 instead (then *encoding
// becomes UTF-8) or not to save at all.
bool mayEncode(QWidget *parent, const QString &path, QStringView text,
               TextEncoding::Encoding *encoding);

// For the status bar: the file was read as Windows-1252, and is saved so.
QString windows1252Notice();

} // namespace EncodingQuestion
