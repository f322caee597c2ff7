// The links between the application tables, as data/links/links.decl declares them, and between
// the library's own tables (data/links/library_links.decl): the delete
// links (a child record is deleted with its parent, forbids the delete, or loses its link), the
// update links (a changed parent key is carried into the child or refused) and the fields the
// key snapshot saves for every parent of an update link. One engine carries all of them out; it
// reads the rows here instead of holding a routine per link.
#pragma once

#include "data/table_handle.h"

#include <cstdint>
#include <span>

namespace data {

enum class LinkUse : std::uint8_t { Delete, Update };
enum class LinkKind : std::uint8_t { Cascade, Restrict, Clear };

// How a parent value is carried into its link field (and compared with it).
enum class Carry : std::uint8_t {
    Same,         // same type and width
    PadText,      // a text into a wider text, filled up with blanks
    CutText,      // a text into a narrower text, cut to the child's width
    Widen,        // a SHORT (or BYTE) into a LONG, keeping its sign
    TextAsNumber, // a text read as a number and stored as a whole number
};

struct LinkField {
    FieldHandle child;
    FieldHandle parent;
    Carry carry = Carry::Same;
};

// A further component of the walked key and the value the walk starts it at.
struct KeyStart {
    FieldHandle field;
    bool highest = false; // false: the lowest value of the field (a descending component: highest)
};

struct Link {
    LinkUse use = LinkUse::Delete;
    TableHandle parent;
    TableHandle child;
    LinkKind kind = LinkKind::Cascade;
    KeyHandle key;                        // the child key walked; the link fields lead it
    std::span<const LinkField> fields;    // in key order
    std::span<const KeyStart> rest;       // the rest of the key, in key order
    std::span<const std::uint16_t> first; // the child's own links that run first (firstLinksOf)
    int sourceLine = 0;                   // the row's line in links.decl, for messages of the tests
    // A cascade whose children every parent record with the same link values shares: it runs only
    // when no other parent record holds them, found through this key of the parent (its
    // components are the link's parent fields).
    bool shared = false;
    KeyHandle sharedKey;
};

// Every link of the application tables: the delete links, then the update links. The links of one
// parent stand together in the order in which the parent's routine runs them (the label order of
// their child tables).
std::span<const Link> links();
std::span<const Link> deleteLinks();
std::span<const Link> updateLinks();

// One parent's links in running order (an application or a library table); empty for a table
// without such links.
std::span<const Link> deleteLinksOf(TableHandle parent);
std::span<const Link> updateLinksOf(TableHandle parent);

// The links a cascade runs for each child record before it deletes or writes it.
std::span<const Link> firstLinksOf(const Link& link); // the child's links, in running order

// Index of a link in links(); the library's links count on after the application's.
std::size_t linkIndex(const Link& link);

// The fields the key snapshot saves for one parent of update links, in the order of their names.
struct SnapshotTable {
    TableHandle table;
    std::span<const FieldHandle> fields;
};

// The application's snapshot tables in the order of their field prefixes.
std::span<const SnapshotTable> snapshotTables();
// nullptr for a table without a snapshot.
const SnapshotTable* snapshotOf(TableHandle table);

} // namespace data
