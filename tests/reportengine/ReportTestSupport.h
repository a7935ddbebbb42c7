#pragma once

#include "reportengine/PageModel.h"

#include <QProcess>
#include <vector>

// Looks items up in a generated page model.
namespace rpttest {

struct Placed {
    int page;  // 1-based
    const rpt::TextItem* item;
};

// Every text a component printed, in page order.
inline std::vector<Placed> textsOf(const rpt::PageDocument& doc, const QString& component)
{
    std::vector<Placed> out;
    for (const rpt::Page& p : doc.pages)
        for (const rpt::TextItem& t : p.texts)
            if (t.component == component)
                out.push_back({p.number, &t});
    return out;
}

// The first text reading `text`, or a null item.
inline Placed findText(const rpt::PageDocument& doc, const QString& text)
{
    for (const rpt::Page& p : doc.pages)
        for (const rpt::TextItem& t : p.texts)
            if (t.text == text)
                return {p.number, &t};
    return {0, nullptr};
}

inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace rpttest
