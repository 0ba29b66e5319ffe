// Ranking of menu items against what the user types in the search popup.
//
// Pure text work, no widgets: the popup hands in each item's path as shown ("Debug ▸
// Windows ▸ BreakPoints"), and gets back the positions of the matching paths, best first.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace zembra::detail {

// The separator between the captions of a path: a small right-pointing triangle with a
// space on either side.
inline constexpr QStringView kPathSeparator = u" \u25B8 ";

// Paths indexed once, then matched against any number of queries.
//
// Matching is case-insensitive. The query is split into words at white space; a path
// matches when every word matches somewhere in it, in any order. Each word scores by its
// best kind of match; a match inside the item's own caption (the last part of the path)
// scores above the same kind in a menu title. Words start after a character that is not
// a letter or digit, and at a capital that follows a small letter, so "points" is a
// whole word of "BreakPoints". An item may also have a description (its status tip): a
// word that is found there as a whole word, a word's start or inside a word, scores below
// the same kind of match in the path. A path's score is the sum of its words' scores.
// The matches come best first; paths with equal scores keep the order they were given in.
class ItemSearch {
public:
    ItemSearch() = default;
    // `descriptions`, when given, has one entry for each path ("" for none).
    explicit ItemSearch(const QStringList &paths, const QStringList &descriptions = {});

    qsizetype size() const { return qsizetype(m_entries.size()); }
    const QString &path(qsizetype position) const { return m_entries[size_t(position)].path; }

    // Positions (into the paths given to the constructor) of the paths that match
    // `query`, best first. A query with no words matches every path, in order.
    std::vector<qsizetype> match(QStringView query) const;


private:
    struct Entry {
        QString path;
        QString folded;     // path with every character case-folded, same length
        qsizetype leafStart; // where the item's own caption begins in path
        QString description;
        QString foldedDescription;
    };
    std::vector<Entry> m_entries;
};

} // namespace zembra::detail
