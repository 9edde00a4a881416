#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class MarkdownHTMLRenderer;

// The one source of callout colours: the typed kind word, through aliases, to one of fifteen
// canonical kinds, each with a light-page and a dark-page colour.
namespace CalloutPalette {

// "note", "abstract", "info", ... "quote".
const QStringList &kinds();

// The canonical kind of a typed word (aliases first, then the kinds themselves), or absent.
std::optional<QString> kind(const QString &word);

struct Colours {
    int light;
    int dark;
    friend bool operator==(const Colours &, const Colours &) = default;
};
// The colours of a canonical kind; any other word gets the grey pair.
Colours rgb(const QString &kind);

// "#RRGGBB", upper case.
QString hex(int colour);
// The colour of a typed word on a light or dark page; absent for an unknown word.
std::optional<QString> hex(const QString &word, bool dark);

// Installs callout tints into a renderer: with no `darkPage`, light tints plus dark ones written
// as --callout-dark (a page shown either way); with a known page, that page's tints only.
void tint(MarkdownHTMLRenderer &renderer, std::optional<bool> darkPage);

// The callout rules of an exported page, and the rules for its dark colour scheme.
const QString &stylesheet();
const QString &darkRules();

} // namespace CalloutPalette
