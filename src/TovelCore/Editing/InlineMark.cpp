/*
 * Defines the shared mark pairs during static initialization, so static initializers in other
 * files cannot count on them being ready.
 */
#include "TovelCore/Editing/InlineMark.h"

const InlineMark InlineMark::bold(QStringLiteral("**"));
const InlineMark InlineMark::italic(QStringLiteral("*"));
const InlineMark InlineMark::underline(QStringLiteral("<u>"), QStringLiteral("</u>"));
const InlineMark InlineMark::strikethrough(QStringLiteral("~~"));
const InlineMark InlineMark::highlight(QStringLiteral("=="));
const InlineMark InlineMark::code(QStringLiteral("`"));
