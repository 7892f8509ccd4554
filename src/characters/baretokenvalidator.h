#pragma once

#include <QValidator>

// Accepts an empty text or one that the script writer keeps bare, and
// refuses the keystroke or paste that would make anything else. For fields
// whose text ends up in script ids, which are never quoted.
class BareTokenValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};
