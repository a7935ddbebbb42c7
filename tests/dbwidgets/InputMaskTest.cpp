/*
 * Table-driven tests of the input-mask language. check() sorts a text into Complete, Invalid or
 * Partial; as the cases show, Partial is a text that could still grow into a complete one. A
 * malformed picture throws db::Error, and MaskValidator applies the same rules to keystrokes in a
 * QLineEdit.
 */
#include "dbwidgets/InputMask.h"
#include "dbwidgets/MaskValidator.h"
#include "dbengine/Error.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using dbw::InputMask;
using R = InputMask::Result;

namespace {

struct MaskCase {
    const char* mask;
    const char* text;
    R expected;
};

// Read from the cases: an optional area code in one of three forms, "(ddd) ", "ddd-" or a single
// blank. Then come three digits, a dash, four digits, and an optional " x" followed by one to four
// digits. " 123-4567" is complete through the blank form, while "123-4567" is invalid because one
// of the three forms must come first.
const char* const Phone = "{(*3{#}) ,*3{#}-, }*3{#}-*4{#}[ x#[#][#][#]]";

const MaskCase cases[] = {
    // one to four digits
    {"#[#][#][#]", "1", R::Complete},
    {"#[#][#][#]", "1999", R::Complete},
    {"#[#][#][#]", "19999", R::Invalid},
    {"#[#][#][#]", "19a", R::Invalid},
    {"#[#][#][#]", "", R::Partial},
    // digits only
    {"#*#", "0", R::Complete},
    {"#*#", "1234567", R::Complete},
    {"#*#", "12-3", R::Invalid},
    {"#*#", "-1", R::Invalid},
    // zip code with optional extension
    {"*5{#}[-*4#]", "12345", R::Complete},
    {"*5{#}[-*4#]", "12345-6789", R::Complete},
    {"*5{#}[-*4#]", "1234", R::Partial},
    {"*5{#}[-*4#]", "12345-67", R::Partial},
    {"*5{#}[-*4#]", "12345-67890", R::Invalid},
    {"*5{#}[-*4#]", "1234a", R::Invalid},
    // phone with optional area code and extension
    {Phone, "(555) 123-4567", R::Complete},
    {Phone, "555-123-4567", R::Complete},
    {Phone, " 123-4567", R::Complete},
    {Phone, "(555) 123-4567 x12", R::Complete},
    {Phone, "555-123-4567 x1234", R::Complete},
    {Phone, "(555) 12", R::Partial},
    {Phone, "555-123-4567 x12345", R::Invalid},
    {Phone, "123-4567", R::Invalid},
    {Phone, "(55) 123-4567", R::Invalid},
    // escapes, letters, any character, counted groups
    {"A;#?", "A#x", R::Complete},
    {"A;#?", "A1x", R::Invalid},
    {"&&-@", "ab-%", R::Complete},
    {"*2{ab}", "abab", R::Complete},
    {"*2{ab}", "aba", R::Partial},
    {"{yes,no}", "no", R::Complete},
    {"{yes,no}", "ye", R::Partial},
    {"{yes,no}", "nope", R::Invalid},
};

} // namespace

TEST(InputMaskTest, AcceptsAndRefusesTextsPerMask)
{
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(QString("%1 / \"%2\"").arg(c.mask, c.text).toStdString());
        EXPECT_EQ(InputMask(c.mask).check(c.text), c.expected);
    }
}

TEST(InputMaskTest, EmptyMaskAcceptsAnything)
{
    EXPECT_TRUE(InputMask().accepts("anything at all"));
}

TEST(InputMaskTest, MalformedPictureIsRefused)
{
    // Each picture leaves a bracket or brace unclosed, closes one never opened, or ends on a
    // repeat or escape with nothing after it.
    for (const char* bad : {"[#", "{a,b", "#]", "*", ";"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(InputMask{bad}, db::Error);
    }
}

TEST(InputMaskTest, ValidatorStopsTypingThatCannotFit)
{
    QLineEdit edit;
    edit.setValidator(new dbw::MaskValidator(InputMask("*5{#}[-*4#]"), &edit));
    // "a" and "x" are refused, and so are "6", "7" and "8" after the fifth digit, since only "-"
    // may follow it.
    QTest::keyClicks(&edit, "12a34-5x678");
    EXPECT_EQ(edit.text(), "12345");   // "-" cannot follow four digits, nor a digit the fifth
    QTest::keyClicks(&edit, "-6789");
    EXPECT_EQ(edit.text(), "12345-6789");
    EXPECT_TRUE(edit.hasAcceptableInput());
}
