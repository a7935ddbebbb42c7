#include "dbwidgets/InputMask.h"

#include "dbengine/Error.h"

#include <set>
#include <vector>

namespace dbw {

struct InputMask::Node {
    enum class Kind { Sequence, Digit, Letter, Any, Literal, Optional, Alternatives, Repeat };
    Kind kind = Kind::Sequence;
    QChar ch;
    int count = -1;             // Repeat: -1 for "any number"
    std::vector<Node> kids;     // Sequence, Optional, Repeat: items; Alternatives: one Sequence each
};

namespace {

using Node = InputMask::Node;
using Kind = Node::Kind;

// Marks a match that ran out of text before the mask was satisfied: the text
// is a prefix of something the mask accepts.
constexpr int Exhausted = -1;

class Parser {
public:
    explicit Parser(const QString& picture) : s(picture) {}

    Node parseAll()
    {
        Node n = sequence(false);
        if (i < s.size())
            fail();
        return n;
    }

private:
    const QString& s;
    qsizetype i = 0;

    [[noreturn]] void fail() const { throw db::Error(QString("Invalid picture mask \"%1\"").arg(s)); }

    Node sequence(bool inAlternatives)
    {
        Node seq;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c == ']' || c == '}' || (inAlternatives && c == ','))
                break;
            seq.kids.push_back(item());
        }
        return seq;
    }

    Node item()
    {
        if (i >= s.size())
            fail();
        const QChar c = s[i++];
        Node n;
        switch (c.unicode()) {
        case '#': n.kind = Kind::Digit; return n;
        case '?': case '&': n.kind = Kind::Letter; return n;
        case '@': case '!': n.kind = Kind::Any; return n;
        case ';':
            if (i >= s.size())
                fail();
            n.kind = Kind::Literal;
            n.ch = s[i++];
            return n;
        case '*': {
            n.kind = Kind::Repeat;
            const qsizetype start = i;
            while (i < s.size() && s[i].isDigit())
                ++i;
            if (i > start)
                n.count = s.mid(start, i - start).toInt();
            n.kids.push_back(item());
            return n;
        }
        case '[':
            n.kind = Kind::Optional;
            n.kids.push_back(sequence(false));
            if (i >= s.size() || s[i] != ']')
                fail();
            ++i;
            return n;
        case '{':
            n.kind = Kind::Alternatives;
            for (;;) {
                n.kids.push_back(sequence(true));
                if (i >= s.size())
                    fail();
                if (s[i++] == '}')
                    return n;
            }
        default:
            n.kind = Kind::Literal;
            n.ch = c;
            return n;
        }
    }
};

using Positions = std::set<int>;

Positions match(const Node& n, const QString& text, int pos);

Positions matchFrom(const Node& n, const QString& text, const Positions& from)
{
    Positions out;
    for (int p : from) {
        if (p == Exhausted) {
            out.insert(Exhausted);
            continue;
        }
        const Positions r = match(n, text, p);
        out.insert(r.begin(), r.end());
    }
    return out;
}

Positions matchSequence(const std::vector<Node>& items, const QString& text, int pos)
{
    Positions cur{pos};
    for (const Node& k : items) {
        cur = matchFrom(k, text, cur);
        if (cur.empty())
            break;
    }
    return cur;
}

Positions matchChar(const Node& n, const QString& text, int pos)
{
    if (pos >= text.size())
        return {Exhausted};
    const QChar c = text[pos];
    bool ok = false;
    switch (n.kind) {
    case Kind::Digit: ok = c.isDigit(); break;
    case Kind::Letter: ok = c.isLetter(); break;
    case Kind::Any: ok = true; break;
    default: ok = c == n.ch; break;
    }
    return ok ? Positions{pos + 1} : Positions{};
}

Positions match(const Node& n, const QString& text, int pos)
{
    switch (n.kind) {
    case Kind::Sequence:
        return matchSequence(n.kids, text, pos);
    case Kind::Optional: {
        Positions r = match(n.kids.front(), text, pos);
        r.insert(pos);
        return r;
    }
    case Kind::Alternatives: {
        Positions r;
        for (const Node& alt : n.kids) {
            const Positions a = match(alt, text, pos);
            r.insert(a.begin(), a.end());
        }
        return r;
    }
    case Kind::Repeat: {
        const Node& body = n.kids.front();
        if (n.count >= 0) {
            Positions cur{pos};
            for (int k = 0; k < n.count && !cur.empty(); ++k)
                cur = matchFrom(body, text, cur);
            return cur;
        }
        // Any number of repetitions: grow the reachable set until it is stable.
        Positions seen{pos};
        Positions frontier{pos};
        while (!frontier.empty()) {
            Positions next;
            for (int p : matchFrom(body, text, frontier))
                if (seen.insert(p).second && p != Exhausted)
                    next.insert(p);
            frontier = std::move(next);
        }
        return seen;
    }
    default:
        return matchChar(n, text, pos);
    }
}

} // namespace

InputMask::InputMask(const QString& picture) : pic(picture)
{
    if (!picture.isEmpty())
        root = std::make_shared<const Node>(Parser(picture).parseAll());
}

InputMask::~InputMask() = default;
InputMask::InputMask(const InputMask& other) = default;
InputMask& InputMask::operator=(const InputMask& other) = default;

InputMask::Result InputMask::check(const QString& text) const
{
    if (!root)
        return Result::Complete;
    const Positions ends = match(*root, text, 0);
    if (ends.count(int(text.size())))
        return Result::Complete;
    if (ends.count(Exhausted))
        return Result::Partial;
    return Result::Invalid;
}

} // namespace dbw
