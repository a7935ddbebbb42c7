#pragma once

#include <QString>
#include <stdexcept>

namespace rpt {

// Any failure of the report engine: a bad template, an unknown field or device,
// an output file that cannot be written.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), msg(message) {}
    const QString& message() const { return msg; }

private:
    QString msg;
};

} // namespace rpt
