#pragma once

#include "Shared/WritingAids/WritingAidCategory.h"
#include "Shared/WritingAids/WritingAidsCustomPatterns.h"

#include <QSet>
#include <QString>

// Everything the analysis needs besides the text; equal options share one cached engine.
struct WritingAidsOptions {
    QSet<WritingAidCategory> categories;
    WritingAidsCustomPatterns custom;
    // Normalised keys the user chose to ignore everywhere.
    QSet<QString> ignored;

    WritingAidsOptions() = default;
    // Stores each ignored text by its normalised key, so "VERY!" and " very " are one entry.
    WritingAidsOptions(QSet<WritingAidCategory> categories, WritingAidsCustomPatterns custom, const QSet<QString> &ignored);

    static QSet<WritingAidCategory> defaultCategories();
    static const WritingAidsOptions &defaultOptions();
    static const WritingAidsOptions &all();

    bool operator==(const WritingAidsOptions &) const = default;
};
