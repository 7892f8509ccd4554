#include "characters/singlelinevalidator.h"

#include <algorithm>

SingleLineValidator::SingleLineValidator(const QValidator *rule, QObject *parent)
    : QValidator(parent)
    , rule(rule)
{}

bool SingleLineValidator::isLineBreaking(QChar ch)
{
    return ch.category() == QChar::Other_Control || ch == QChar::LineSeparator ||
           ch == QChar::ParagraphSeparator || ch == QChar(0xfdd0) || ch == QChar(0xfdd1);
}

QString SingleLineValidator::withoutLineBreaks(const QString &text, int *pos)
{
    QString kept;
    kept.reserve(text.size());
    int removedBeforePos = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreaking(text.at(i)))
            kept += text.at(i);
        else if (pos && i < *pos)
            ++removedBeforePos;
    }
    if (pos)
        *pos -= removedBeforePos;
    return kept;
}

QValidator::State SingleLineValidator::validate(QString &input, int &pos) const
{
    // A line edit takes a changed input as the new text, so this strips the
    // characters rather than refusing the whole paste.
    if (std::any_of(input.cbegin(), input.cend(), isLineBreaking))
        input = withoutLineBreaks(input, &pos);
    return rule ? rule->validate(input, pos) : Acceptable;
}
