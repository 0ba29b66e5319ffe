#include "common/caption.h"

#include <algorithm>

namespace zembra::detail {

QString withoutAccessMarks(const QString &caption)
{
    qsizetype i = caption.indexOf(u'&');
    if (i < 0)
        return caption; // shared, not copied
    QString plain(caption.size(), Qt::Uninitialized);
    const QChar *from = caption.constData();
    QChar *to = plain.data();
    qsizetype length = i;
    std::copy(from, from + i, to);
    for (; i < caption.size(); ++i) {
        if (from[i] == u'&') {
            // "&&" stands for one "&"; any other "&" only marks the access key.
            if (i + 1 < caption.size() && from[i + 1] == u'&')
                to[length++] = from[++i];
            continue;
        }
        to[length++] = from[i];
    }
    plain.truncate(length);
    return plain;
}

} // namespace zembra::detail
