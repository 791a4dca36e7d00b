#pragma once
// Rich-text tags of text labels.
//
// A label's text may carry colour tags, "<color=#RRGGBBAA>", "<color=#RRGGBB>" or a named colour
// such as "<color=red>", each closed by "</color>". Colours nest: a closing tag returns to the
// colour around the tag it closes. The style tags <b>, </b>, <i>, </i>, <size=N> and </size> are
// accepted and dropped (labels draw in one style). Anything that is not a well-formed tag, a
// "</color>" that closes nothing included, stays in the text as it stands; an opening colour tag
// that is never closed colours the rest of the text.
//
// The parser reads any byte string without reading past its end and in time linear in its length:
// a tag is at most kMaxRichTextTagLength bytes, so a '<' looks ahead a bounded distance only.

#include "platform/Fields.h"

#include <cstddef>
#include <string>
#include <vector>

inline constexpr size_t kMaxRichTextTagLength = 32;   // '<' and '>' included

struct TextRun
{
    std::string text;
    Color color;
};

// The text split into runs of one colour each, tags removed. Runs are never empty, and two
// neighbouring runs never share a colour (they are merged). Text outside any colour tag has
// baseColor. An empty or all-tag text gives no runs.
std::vector<TextRun> ParseRichText(const std::string& text, Color baseColor);

// The text as a player reads it: the runs' texts joined, without tags.
std::string StripRichText(const std::string& text);

// Colour of a tag's value: "#RRGGBB", "#RRGGBBAA" (hex digits of either case) or a named colour
// (red, green, blue, white, black, yellow, cyan, magenta, grey/gray, orange). False when the value
// is none of these.
bool ParseRichTextColor(const std::string& value, Color& out);
