#include "runtime/data/table_description.h"

#include "runtime/values/collation.h"

namespace rt {

namespace {

bool sameLabel(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    return upperText(a) == upperText(b);
}

} // namespace

int TableDescription::fieldIndex(std::string_view label) const
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (sameLabel(fields[i].label, label))
            return int(i);
    return -1;
}

int TableDescription::keyIndex(std::string_view label) const
{
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (sameLabel(keys[i].label, label))
            return int(i);
    return -1;
}

std::size_t TableDescription::recordLength() const
{
    std::size_t n = 0;
    for (const auto& f : fields) {
        switch (f.type) {
        case FieldType::Byte:
            n += 1;
            break;
        case FieldType::Short:
            n += 2;
            break;
        case FieldType::Long:
        case FieldType::Date:
        case FieldType::Time:
            n += 4;
            break;
        case FieldType::Real:
            n += 8;
            break;
        case FieldType::Decimal:
            n += f.size / 2 + 1;
            break;
        case FieldType::String:
        case FieldType::CString:
            n += f.size;
            break;
        }
    }
    return n;
}

const char* fileDriverName(FileDriver driver)
{
    switch (driver) {
    case FileDriver::Data:
        return "NATIVE";
    case FileDriver::Text:
        return "ASCII";
    case FileDriver::Binary:
        return "DOS";
    }
    return "";
}

} // namespace rt
