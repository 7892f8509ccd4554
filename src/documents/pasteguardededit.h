#pragma once

#include <QPlainTextEdit>

// A plain text editor whose paste takes only text. With an empty clipboard
// (no data, or data without any format) Qt 6.4's own paste reads the first
// of no formats and crashes, taking unsaved work with it; here a paste of
// nothing, or of data that holds no text, does nothing.
class PasteGuardedEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
