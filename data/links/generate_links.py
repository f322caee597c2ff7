#!/usr/bin/env python3
"""Generates the link rows of code from the link source links.decl.

    generate_links.py [--library] links.decl tables.decl OUTPUT_FILE

--library: the sources are the library's own (library_links.decl against library_tables.decl).

Every table, field and key that links.decl names is looked up in the table declarations
(tables.decl, read with the parser of generate_tables.py); a name that does not exist, a link
whose fields do not lead the child key, a key start that is not the rest of the key, or a type
pairing that no carry-over rule covers stops the build with the line that holds it.

OUTPUT_FILE (link_rows.inc) holds the rows that data/links/links.cpp serves, written with the
generated table handles (AA10::ID, AA10::KID), so that the compiler checks every name once more;
beside it, the same name with "tables" for "rows" (link_tables.inc) includes those handles.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import generate_tables  # noqa: E402  (the parser of the table declarations)

KINDS = {'cascade': 'Cascade', 'restrict': 'Restrict', 'clear': 'Clear'}
USES = {'delete': 'Delete', 'update': 'Update'}
NUMERIC = {'BYTE', 'SHORT', 'LONG'}


class LinkError(Exception):
    pass


# The file whose lines the messages name (the one logical_lines() reads).
_source = 'links.decl'


def fail(lineno, text):
    raise LinkError(f'{_source}:{lineno}: {text}')


class Row:
    def __init__(self, lineno, use, parent, child, kind, key):
        self.lineno, self.use, self.parent, self.child, self.kind, self.key = \
            lineno, use, parent, child, kind, key
        self.fields = []  # (child field, parent field, carry)
        self.rest = []    # (child field, highest)
        self.first = []   # child labels
        self.first_rows = []
        self.shared = None  # parent key index


class Tables:
    def __init__(self, tables):
        self.by_label = {t.label: t for t in tables}
        self.by_prefix = {t.prefix: t for t in tables}

    def table(self, label, lineno):
        t = self.by_label.get(label)
        if t is None:
            fail(lineno, f'no table {label}')
        return t

    def field(self, label, owner, lineno):
        """The index of a field of owner named with owner's prefix."""
        prefix, sep, name = label.partition(':')
        if not sep or prefix != owner.prefix:
            fail(lineno, f'{label} is no field of {owner.label} (prefix {owner.prefix}:)')
        for i, f in enumerate(owner.fields):
            if f.name == name:
                return i
        fail(lineno, f'no field {label} in {owner.label}')

    def key(self, label, owner, lineno):
        prefix, sep, name = label.partition(':')
        if not sep or prefix != owner.prefix:
            fail(lineno, f'{label} is no key of {owner.label} (prefix {owner.prefix}:)')
        for i, k in enumerate(owner.keys):
            if k.name == name:
                return i
        fail(lineno, f'no key {label} in {owner.label}')


def logical_lines(path):
    """Rows with their first line number; an indented line continues the row above it."""
    global _source
    _source = os.path.basename(path)
    rows = []
    with open(path, encoding='utf-8') as source:
        for lineno, raw in enumerate(source, 1):
            text = raw.split('#', 1)[0].rstrip()
            if not text.strip():
                continue
            if raw[0] in ' \t':
                if not rows:
                    fail(lineno, 'a continuation line without a row')
                rows[-1][1] += ' ; ' + text.strip()
            else:
                rows.append([lineno, text.strip()])
    return rows


def carry(child, parent, as_number, lineno, text):
    if as_number:
        if parent.type != 'STRING' or child.type not in NUMERIC:
            fail(lineno, f'"as number" needs a text parent field and a numeric child field: {text}')
        return 'TextAsNumber'
    if child.type == parent.type and child.size == parent.size and child.places == parent.places:
        return 'Same'
    if child.type == 'STRING' and parent.type == 'STRING':
        return 'PadText' if child.size > parent.size else 'CutText'
    if parent.type in ('BYTE', 'SHORT') and child.type == 'LONG':
        return 'Widen'
    fail(lineno, f'no carry-over rule from {parent.type} into {child.type}: {text}')


def parse_link_row(lineno, text, tables):
    # The key's label holds a colon too: "delete AA1 AA10 restrict AA10:KID : ..."
    m = re.match(r'^(delete|update)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+:\S+)\s+:\s*(.*)$', text)
    if not m:
        fail(lineno, f'cannot read "{text}"')
    use, parent_label, child_label, kind, key_label, body = m.groups()
    if kind not in KINDS or (kind == 'clear' and use == 'update'):
        fail(lineno, f'unknown kind {kind} for a link on {use}')
    parent = tables.table(parent_label, lineno)
    child = tables.table(child_label, lineno)
    row = Row(lineno, use, parent, child, kind, tables.key(key_label, child, lineno))
    for part in [p.strip() for p in body.split(';')]:
        if not part:
            fail(lineno, 'an empty item')
        if part.startswith('rest:'):
            if row.rest or row.first:
                fail(lineno, '"rest:" twice or after "first:"')
            for item in part[5:].split(','):
                bits = item.split()
                if len(bits) != 2 or bits[1] not in ('lowest', 'highest'):
                    fail(lineno, f'bad key start "{item.strip()}"')
                row.rest.append((tables.field(bits[0], child, lineno), bits[1] == 'highest'))
        elif part.startswith('shared:'):
            if row.shared is not None:
                fail(lineno, '"shared:" twice')
            if use != 'delete' or kind != 'cascade':
                fail(lineno, '"shared:" belongs to a cascade on delete')
            row.shared = tables.key(part[7:].strip(), parent, lineno)
        elif part.startswith('first:'):
            if row.first:
                fail(lineno, '"first:" twice')
            row.first = [name.strip() for name in part[6:].split(',')]
            for name in row.first:
                tables.table(name, lineno)
        else:
            if row.rest or row.first or row.shared is not None:
                fail(lineno, f'a link after "rest:", "first:" or "shared:": {part}')
            lm = re.match(r'^(\S+)\s*:=\s*(\S+)(\s+as number)?$', part)
            if not lm:
                fail(lineno, f'bad link "{part}"')
            c = tables.field(lm.group(1), child, lineno)
            p = tables.field(lm.group(2), parent, lineno)
            how = carry(child.fields[c], parent.fields[p], bool(lm.group(3)), lineno, part)
            row.fields.append((c, p, how))
    if not row.fields:
        fail(lineno, 'a link without link fields')
    components = child.keys[row.key].components
    if [c for c, _ in components[:len(row.fields)]] != [c for c, _, _ in row.fields]:
        fail(lineno, f'the link fields do not lead the key {key_label}')
    rest = [(c, desc) for c, desc in components[len(row.fields):]]
    if [c for c, _ in rest] != [c for c, _ in row.rest]:
        fail(lineno, f'"rest:" is not the rest of the key {key_label}')
    if row.shared is not None:
        shared = parent.keys[row.shared]
        if [c for c, _ in shared.components] != [p for _, p, _ in row.fields]:
            fail(lineno, f'the shared key {shared.name} is not the link\'s parent fields')
    return row


def parse(path, tables):
    links, snapshots = [], []
    for lineno, text in logical_lines(path):
        if text.startswith('snapshot '):
            m = re.match(r'^snapshot\s+(\S+)\s*:\s*(.*)$', text)
            if not m:
                fail(lineno, f'cannot read "{text}"')
            table = tables.table(m.group(1), lineno)
            fields = []
            for item in m.group(2).split(','):
                bits = item.split()
                if len(bits) != 2:
                    fail(lineno, f'bad saved field "{item.strip()}"')
                index = tables.field(bits[0], table, lineno)
                f = table.fields[index]
                declared = f.type if f.type not in ('STRING', 'CSTRING') else f'{f.type}({f.size})'
                if bits[1] != declared:
                    fail(lineno, f'{bits[0]} is declared {declared}, not {bits[1]}')
                fields.append(index)
            if any(s[0] is table for s in snapshots):
                fail(lineno, f'two snapshots of {table.label}')
            snapshots.append((table, fields, lineno))
        else:
            links.append(parse_link_row(lineno, text, tables))
    # The rows of one parent stand together, and a table has one link into each child.
    seen = {}
    for i, row in enumerate(links):
        group = (row.use, row.parent.label)
        if group in seen and seen[group] != i - 1:
            fail(row.lineno, f'the {row.use} rows of {row.parent.label} do not stand together')
        seen[group] = i
        if any(o.use == row.use and o.parent is row.parent and o.child is row.child for o in links[:i]):
            fail(row.lineno, f'a second {row.use} link from {row.parent.label} into {row.child.label}')
    for row in links:
        for name in row.first:
            index = next((i for i, o in enumerate(links)
                          if o.use == row.use and o.parent is row.child and o.child.label == name),
                         None)
            if index is None:
                fail(row.lineno,
                     f'"first:" names {name}, but {row.child.label} has no {row.use} link into it')
            row.first_rows.append(index)
        start = row.first_rows[0] if row.first_rows else 0
        if row.first_rows != list(range(start, start + len(row.first_rows))):
            fail(row.lineno, '"first:" must name the child\'s links in the order in which they stand')
    # Delete rows first, then update rows: the code serves each use as one run of rows.
    if sorted(links, key=lambda r: r.use != 'delete') != links:
        fail(links[0].lineno, 'the update rows must follow the delete rows')
    return links, snapshots


def handle(table, index, kind):
    items = table.fields if kind == 'field' else table.keys
    return f'{table.label}::{items[index].name}'


def shared_handle(row):
    if row.shared is None:
        return ''
    return f', {handle(row.parent, row.shared, "key")}, true'


def render(links, snapshots):
    generated = f'// Generated from data/links/{_source} by data/links/generate_links.py: do not edit.'
    out = [generated, '']
    fields, starts, firsts, rows = [], [], [], []
    for row in links:
        f0, s0, n0 = len(fields), len(starts), len(firsts)
        for c, p, how in row.fields:
            fields.append(f'    {{{handle(row.child, c, "field")}, {handle(row.parent, p, "field")}, '
                          f'Carry::{how}}},')
        for c, highest in row.rest:
            starts.append(f'    {{{handle(row.child, c, "field")}, {"true" if highest else "false"}}},')
        firsts += [f'    {i},' for i in row.first_rows]
        rows.append(f'    {{LinkUse::{USES[row.use]}, {row.parent.label}::table, {row.child.label}::table, '
                    f'LinkKind::{KINDS[row.kind]}, {handle(row.child, row.key, "key")}, '
                    f'{f0}, {len(row.fields)}, {s0}, {len(row.rest)}, {n0}, {len(row.first_rows)}, '
                    f'{row.lineno}{shared_handle(row)}}},')
    out += ['inline constexpr LinkField kLinkFields[] = {'] + fields + ['};', '']
    out += ['inline constexpr KeyStart kKeyStarts[] = {'] + (starts or ['    {}']) + ['};', '']
    out += ['inline constexpr std::uint16_t kFirstLinks[] = {'] + (firsts or ['    0']) + ['};', '']
    out += ['inline constexpr LinkRow kLinkRows[] = {'] + rows + ['};', '']
    saved, tables = [], []
    for table, indices, lineno in snapshots:
        tables.append(f'    {{{table.label}::table, {len(saved)}, {len(indices)}}},')
        saved += [f'    {handle(table, i, "field")},' for i in indices]
    out += ['inline constexpr data::FieldHandle kSavedFields[] = {'] + saved + ['};', '']
    out += ['inline constexpr SnapshotRow kSnapshotRows[] = {'] + tables + ['};', '']
    includes = sorted({r.parent.label for r in links} | {r.child.label for r in links}
                      | {t.label for t, _, _ in snapshots})
    head = [generated, '']
    head += [f'#include "data/tables/{label}.h"' for label in includes] + ['']
    return '\n'.join(head), '\n'.join(out)


def main(argv):
    library = len(argv) == 5 and argv[1] == '--library'
    if library:
        argv = argv[:1] + argv[2:]
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    count = generate_tables.LIBRARY_TABLE_COUNT if library else generate_tables.TABLE_COUNT
    try:
        declared, _ = generate_tables.split_layouts(generate_tables.parse(argv[2]))
        tables = Tables(generate_tables.check(declared, count))
        links, snapshots = parse(argv[1], tables)
    except (LinkError, generate_tables.DeclError) as error:
        print(error, file=sys.stderr)
        return 1
    includes, rows = render(links, snapshots)
    out = argv[3]
    os.makedirs(os.path.dirname(out), exist_ok=True)
    includes_path = os.path.join(os.path.dirname(out), os.path.basename(out).replace('rows', 'tables'))
    for path, text in ((out, rows), (includes_path, includes)):
        generate_tables.write_if_changed(path, text)
    with open(out + '.stamp', 'w', encoding='utf-8') as stamp:
        stamp.write('\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
