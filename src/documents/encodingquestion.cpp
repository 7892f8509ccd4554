/*
 * Decides whether text read as Windows-1252 can go back to disk in that encoding. Text it cannot
 * hold leads to a modal question, whose answer sets both the return value and *encoding, so a
 * caller must read *encoding again after a true result.
 */
#include "documents/encodingquestion.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace EncodingQuestion {

bool mayEncode(QWidget *parent, const QString &path, QStringView text,
               TextEncoding::Encoding *encoding)
{
    if (*encoding != TextEncoding::Encoding::Windows1252)
        return true;
    const QStringList missing = TextEncoding::notInWindows1252(text);
    if (missing.isEmpty())
        return true;
    const auto tr = [](const char *source) {
        return QCoreApplication::translate("EncodingQuestion", source);
    };
    // Both values go into one arg() call, so a "%2" inside the path is left as it is.
    QMessageBox box(QMessageBox::Question, tr("Save as UTF-8?"),
                    tr("\"%1\" would be saved in Windows-1252, the encoding it was read in, "
                       "which cannot hold %2. Save it as UTF-8 instead? Otherwise nothing is "
                       "saved, and your changes stay here.")
                        .arg(QDir::toNativeSeparators(path), TextEncoding::listed(missing)),
                    QMessageBox::Save | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Save)->setText(tr("Save as UTF-8"));
    box.setDefaultButton(QMessageBox::Cancel);
    // Escape and the close button count as Cancel and leave *encoding untouched.
    if (box.exec() != QMessageBox::Save)
        return false;
    *encoding = TextEncoding::Encoding::Utf8;
    return true;
}

QString windows1252Notice()
{
    return QCoreApplication::translate("EncodingQuestion",
                                       "Read as Windows-1252, as the file is not UTF-8; it is "
                                       "saved in Windows-1252 too");
}

} // namespace EncodingQuestion
