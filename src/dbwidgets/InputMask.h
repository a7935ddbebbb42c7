#pragma once

#include <QString>
#include <memory>

namespace dbw {

// A picture mask: the entry pattern of an edit or grid cell.
//
//   #       a digit            ?  &  a letter        @  !  any character
//   ;c      the character c taken literally
//   *n x    exactly n of x     *x  any number of x (x: one item or a group)
//   [ ... ] optional           { a,b,... } one of the alternatives
//   other   the character itself
//
// "#[#][#][#]" takes one to four digits, "*5{#}[-*4#]" a zip code with an optional
// four-digit extension.
class InputMask {
public:
    enum class Result { Invalid, Partial, Complete };

    InputMask() = default;
    explicit InputMask(const QString& picture);   // Error on a malformed picture
    ~InputMask();
    InputMask(const InputMask& other);
    InputMask& operator=(const InputMask& other);

    QString picture() const { return pic; }
    bool isEmpty() const { return pic.isEmpty(); }

    // Complete: the whole text fits the mask. Partial: the text can still be
    // completed by typing more. Invalid: no continuation fits. An empty mask
    // accepts everything.
    Result check(const QString& text) const;
    bool accepts(const QString& text) const { return check(text) == Result::Complete; }

    struct Node;

private:
    QString pic;
    std::shared_ptr<const Node> root;
};

} // namespace dbw
