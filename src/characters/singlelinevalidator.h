#pragma once

#include <QValidator>

// Keeps a sheet field to one line. Characters that the script pane would take
// for a line break, and every other control character, are dropped however
// they arrive (typed, pasted, dropped, from an input method), so they never
// reach a record; what is left is then judged by the field's own rule, if it
// has one.
class SingleLineValidator : public QValidator
{
    Q_OBJECT

public:
    // rule is not owned and must outlive this validator; null accepts all.
    explicit SingleLineValidator(const QValidator *rule = nullptr, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // CR, LF, U+2028, U+2029, the frame marks U+FDD0 and U+FDD1 that a text
    // document turns into block breaks, and the C0 and C1 controls (tab too).
    static bool isLineBreaking(QChar ch);
    // text without those characters; *pos, an offset into text, is moved back
    // over the ones removed before it.
    static QString withoutLineBreaks(const QString &text, int *pos = nullptr);

private:
    const QValidator *rule;
};
