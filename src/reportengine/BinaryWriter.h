#pragma once

#include "reportengine/ReportError.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <cstring>

namespace rpt {

// Appends little-endian values to a byte buffer: the byte order of every binary
// format the file devices write, whatever the host's order.
class BinaryWriter {
public:
    explicit BinaryWriter(QByteArray& target) : out(target) {}

    void u8(unsigned v) { out.append(char(v & 0xFF)); }
    void u16(unsigned v) { u8(v); u8(v >> 8); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(uint32_t(bits & 0xFFFFFFFFu));
        u32(uint32_t(bits >> 32));
    }
    void utf16(const QString& s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
    void bytes(const QByteArray& b) { out.append(b); }
    void zeros(qsizetype n) { out.append(n, '\0'); }
    qsizetype size() const { return out.size(); }

private:
    QByteArray& out;
};

// A record of the form type (2 bytes), length of the body (2 bytes), body: the framing
// shared by the Excel and Quattro Pro streams.
inline void appendRecord(QByteArray& out, unsigned type, const QByteArray& body)
{
    BinaryWriter w(out);
    w.u16(type);
    w.u16(unsigned(body.size()));
    w.bytes(body);
}

// Replaces `path` with `data` as a whole: a failed write leaves an earlier file intact
// instead of a truncated one. Reports hold borrowers' names: the file is readable by
// its owner only (0600), whatever an earlier file of that name allowed. Throws
// ReportError with the system's reason.
inline void saveWholeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(data) != data.size() || !file.commit())
        throw ReportError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, file.errorString()));
}

} // namespace rpt
