#include "search/itemsearch.h"

#include <algorithm>
#include <numeric>

namespace zembra::detail {

namespace {

// The kinds of match of one typed word, worst first.
enum Kind : int { Subsequence = 0, Substring = 1, Prefix = 2, Word = 3 };

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// Does a word of `text` begin at `at`? Also true inside a word at a capital that follows
// a small letter ("BreakPoints").
bool wordStartsAt(QStringView text, qsizetype at)
{
    if (at >= text.size() || !isWordChar(text[at]))
        return false;
    if (at == 0 || !isWordChar(text[at - 1]))
        return true;
    return text[at - 1].isLower() && text[at].isUpper();
}

// Does a word of `text` end just before `at`?
bool wordEndsBefore(QStringView text, qsizetype at)
{
    return at == text.size() || !isWordChar(text[at]) || wordStartsAt(text, at);
}

bool isSubsequence(QStringView word, QStringView text)
{
    qsizetype w = 0;
    for (qsizetype i = 0; i < text.size() && w < word.size(); ++i) {
        if (text[i] == word[w])
            ++w;
    }
    return w == word.size();
}

QString caseFolded(QStringView text)
{
    // One UTF-16 unit at a time keeps the folded text as long as the original, so a
    // position found in one is the same position in the other. ASCII, nearly every
    // caption, folds without a table lookup.
    QString folded(text.size(), Qt::Uninitialized);
    QChar *to = folded.data();
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80)
            *to++ = QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 0x20) : unit);
        else
            *to++ = c.toCaseFolded();
    }
    return folded;
}

// Words of the query, case-folded; white space of any kind separates them.
std::vector<QString> queryWords(QStringView query)
{
    std::vector<QString> words;
    qsizetype i = 0;
    while (i < query.size()) {
        while (i < query.size() && query[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < query.size() && !query[i].isSpace())
            ++i;
        if (i > start)
            words.push_back(caseFolded(query.mid(start, i - start)));
    }
    return words;
}

// The best kind of match of `word` anywhere in `text` as a substring; -1 for none.
int bestKind(QStringView text, QStringView folded, QStringView word)
{
    int kind = -1;
    for (qsizetype at = folded.indexOf(word); at >= 0 && kind < Word;
         at = folded.indexOf(word, at + 1)) {
        const bool starts = wordStartsAt(text, at);
        kind = std::max(kind, !starts ? int(Substring)
                              : wordEndsBefore(text, at + word.size()) ? int(Word)
                                                                       : int(Prefix));
    }
    return kind;
}

// Two points for each step of kind in the path, one more in the item's own caption; -1
// for no match.
int pathScore(QStringView path, QStringView folded, qsizetype leafStart, QStringView word)
{
    constexpr int best = Word * 2 + 1;
    int score = -1;
    for (qsizetype at = folded.indexOf(word); at >= 0 && score < best;
         at = folded.indexOf(word, at + 1)) {
        const bool starts = wordStartsAt(path, at);
        const int kind = !starts ? Substring
                         : wordEndsBefore(path, at + word.size()) ? Word
                                                                  : Prefix;
        score = std::max(score, kind * 2 + (at >= leafStart ? 1 : 0));
    }
    if (score >= 0)
        return score;
    if (isSubsequence(word, folded.mid(leafStart)))
        return Subsequence * 2 + 1;
    if (isSubsequence(word, folded))
        return Subsequence * 2;
    return -1;
}

// The word's score over the whole item: the path's score doubled, plus one, or four
// points for each step of kind in the description (no subsequences there), whichever is
// more. So a match in the description ranks below the same kind in the path, and paths
// rank among themselves as they would without descriptions. -1 for no match at all.
int wordScore(QStringView path, QStringView folded, qsizetype leafStart,
              QStringView description, QStringView foldedDescription, QStringView word)
{
    const int inPath = pathScore(path, folded, leafStart, word);
    const int inDescription = bestKind(description, foldedDescription, word);
    return std::max(inPath >= 0 ? inPath * 2 + 1 : -1, inDescription >= 0 ? inDescription * 4 : -1);
}

} // namespace

ItemSearch::ItemSearch(const QStringList &paths, const QStringList &descriptions)
{
    Q_ASSERT(descriptions.isEmpty() || descriptions.size() == paths.size());
    m_entries.reserve(size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths[i];
        const qsizetype lastSeparator = path.lastIndexOf(kPathSeparator);
        const qsizetype leafStart =
            lastSeparator < 0 ? 0 : lastSeparator + kPathSeparator.size();
        const QString description = i < descriptions.size() ? descriptions[i] : QString();
        m_entries.push_back(
            Entry{path, caseFolded(path), leafStart, description, caseFolded(description)});
    }
}

std::vector<qsizetype> ItemSearch::match(QStringView query) const
{
    const std::vector<QString> words = queryWords(query);
    if (words.empty()) {
        std::vector<qsizetype> all(m_entries.size());
        std::iota(all.begin(), all.end(), qsizetype(0));
        return all;
    }

    struct Found {
        int score;
        qsizetype position;
    };
    std::vector<Found> found;
    for (qsizetype position = 0; position < size(); ++position) {
        const Entry &entry = m_entries[size_t(position)];
        int total = 0;
        for (const QString &word : words) {
            const int score = wordScore(entry.path, entry.folded, entry.leafStart,
                                        entry.description, entry.foldedDescription, word);
            if (score < 0) {
                total = -1;
                break;
            }
            total += score;
        }
        if (total >= 0)
            found.push_back({total, position});
    }
    // Stable, so paths with equal scores keep menu order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.score > b.score; });
    std::vector<qsizetype> ranked;
    ranked.reserve(found.size());
    for (const Found &f : found)
        ranked.push_back(f.position);
    return ranked;
}

} // namespace zembra::detail
