/*
 * Answers Acceptable or Invalid, never Intermediate: half-typed text must already pass.
 */
#include "characters/baretokenvalidator.h"

#include "characters/scriptwriter.h"

QValidator::State BareTokenValidator::validate(QString &input, int &) const
{
    return input.isEmpty() || ScriptWriter::isBareToken(input) ? Acceptable : Invalid;
}
