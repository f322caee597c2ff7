/*
 * Presents variables held elsewhere as the numbered fields of one record, so that expressions can
 * read and assign them. A field's index is its place in the order of registration, and the calls
 * taking an index don't check it, so the -1 of find must not be passed on. Text of any length is
 * reached through a direct pointer, past the getter and setter; other fields go through the two
 * functions given to add. The variables are captured by reference and must outlive the group.
 */
#include "reports/field_group.h"

#include "runtime/data/record_buffer.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace reports {

void FieldGroup::add(std::string label, Getter get, Setter set, std::string lowest, std::string highest)
{
    fields_.push_back(
        Field{std::move(label), std::move(get), std::move(set), std::move(lowest), std::move(highest)});
}

void FieldGroup::addText(std::string label, std::string& text)
{
    add(
        std::move(label), [&text](rt::Value& out) { out.setText(text); },
        [&text](std::string_view v) {
            text.assign(v.data(), v.size());
            return true;
        },
        "", std::string(rt::HighestTextMark));
    // add appends, so back() is the field just made; setting anyText switches getField and
    // setField to the direct path.
    fields_.back().text = true;
    fields_.back().anyText = &text;
}

void FieldGroup::getField(int field, rt::Value& out) const
{
    const Field& f = fields_[std::size_t(field)];
    if (f.anyText)
        out.setText(*f.anyText);
    else
        f.get(out);
}

bool FieldGroup::setField(int field, std::string_view text)
{
    Field& f = fields_[std::size_t(field)];
    if (!f.anyText)
        return f.set(text);
    f.anyText->assign(text.data(), text.size());
    return true;
}

void FieldGroup::addFixed(std::string label, std::string& text, std::size_t width)
{
    add(
        std::move(label), [&text](rt::Value& out) { out.setText(text); },
        [&text, width](std::string_view v) {
            text = rt::fixedString(v, width);
            return true;
        },
        "", std::string(rt::HighestTextMark));
    fields_.back().text = true;
}

void FieldGroup::addCString(std::string label, std::string& text, std::size_t size)
{
    add(
        std::move(label), [&text](rt::Value& out) { out.setText(text); },
        [&text, size](std::string_view v) {
            text = rt::fixedCString(v, size);
            return true;
        },
        "", std::string(rt::HighestTextMark));
    fields_.back().text = true;
}

std::int64_t FieldGroup::wholeNumber(std::string_view text)
{
    return rt::textToNumber(text).toInt();
}

int FieldGroup::find(std::string_view label) const
{
    // The stored labels are compared as they stand, so a label must be registered upper-cased and
    // clipped to be found.
    const std::string wanted = rt::upperText(rt::clip(label));
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].label == wanted)
            return int(i);
    return -1;
}

std::string FieldGroup::text(int field) const
{
    rt::Value v;
    getField(field, v);
    return rt::valueText(v);
}

} // namespace reports
