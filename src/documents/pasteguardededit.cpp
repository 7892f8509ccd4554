/*
 * Both overrides test for non-empty text before they call the base class, so that null data or
 * data without text does not reach it.
 */
#include "documents/pasteguardededit.h"

#include <QMimeData>

namespace {

bool holdsText(const QMimeData *source)
{
    return source && source->hasText() && !source->text().isEmpty();
}

} // namespace

bool PasteGuardedEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return holdsText(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void PasteGuardedEdit::insertFromMimeData(const QMimeData *source)
{
    if (holdsText(source))
        QPlainTextEdit::insertFromMimeData(source);
}
