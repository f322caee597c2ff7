#!/usr/bin/env python3
"""Generates the C++ table descriptions and handles from the declaration sources.

    generate_tables.py tables.decl OUTPUT_DIR [library_tables.decl]

tables.decl declares the 191 application tables, library_tables.decl the shared library's nine,
in the same format. Writes into OUTPUT_DIR:
    application_table_rows.inc   the rows that data/application_tables.cpp builds the
                                 descriptions from (compact arrays, cheap to compile)
    library_table_rows.inc       the same for the library's tables
    old_layout_rows.inc          the same for the old stored layouts ("layout" blocks of
                                 tables.decl), which have neither number nor handles
    tables/<LABEL>.h             the handles of one table: namespace LABEL with `table`,
                                 one FieldHandle per field and one KeyHandle per key; the
                                 library's tables are numbered after the application's (191 + N)
    all_tables.h                 includes every tables/<LABEL>.h
    tables.stamp                 written on every run

A malformed declaration stops the build with the line it was found on.
"""

import os
import re
import sys

TABLE_COUNT = 191
LIBRARY_TABLE_COUNT = 9

TYPES = {'BYTE': 'Byte', 'SHORT': 'Short', 'LONG': 'Long', 'REAL': 'Real', 'DATE': 'Date',
         'TIME': 'Time', 'DECIMAL': 'Decimal', 'STRING': 'String', 'CSTRING': 'CString'}
DRIVERS = {'data': 'Data', 'text': 'Text', 'binary': 'Binary'}
KEY_WORDS = {'primary', 'unique', 'duplicates', 'nocase', 'case', 'skip-empty'}
TABLE_WORDS = {'per-thread', 'process-wide', 'create', 'reuse'}
# A name after the colon becomes a C++ identifier as it stands: Latin capitals, digits, the
# underscore and the Cyrillic capitals that a few field labels hold.
NAME_RE = re.compile(r'^[A-Z_\u0410-\u042F\u0401][A-Z0-9_\u0410-\u042F\u0401]*$')


class DeclError(Exception):
    pass


# The file whose lines the messages name (the one parse() reads).
_source = 'tables.decl'


class Field:
    def __init__(self, name, type_, size, places):
        self.name, self.type, self.size, self.places = name, type_, size, places
        self.code = name  # the name of its handle in code


class Key:
    def __init__(self, name, words, components):
        self.name = name
        self.primary = 'primary' in words
        # A primary key is unique whether or not the declaration says so.
        self.unique = 'unique' in words or self.primary
        self.nocase = 'nocase' in words
        self.skip_empty = 'skip-empty' in words
        self.components = components  # [(field index, descending)]


class Table:
    def __init__(self, label, number, line):
        self.label, self.number, self.line = label, number, line
        self.prefix = None
        self.file = ''
        self.in_file = None  # None: the label
        self.driver = 'data'
        self.options = ''
        self.words = set()
        self.alias_of = None
        self.layout_of = None  # an old stored layout: the label of the table it once was
        self.fields = []
        self.keys = []


def fail(lineno, text):
    raise DeclError(f'{_source}:{lineno}: {text}')


def split_words(text):
    # Words separated by blanks; a quoted text is one word.
    return re.findall(r'"[^"]*"|\S+', text)


def parse_header(words, lineno, table):
    i = 0
    while i < len(words):
        w = words[i]
        if w in ('prefix', 'file', 'in-file', 'driver'):
            if i + 1 >= len(words):
                fail(lineno, f'"{w}" without a value')
            value = words[i + 1]
            i += 2
            if w == 'prefix':
                if not value.endswith(':') or not NAME_RE.match(value[:-1]):
                    fail(lineno, f'bad prefix {value}')
                table.prefix = value[:-1]
            elif w == 'file':
                table.file = '' if value == 'none' else value
            elif w == 'in-file':
                table.in_file = '' if value == 'none' else value
            else:
                if value not in DRIVERS:
                    fail(lineno, f'unknown driver {value}')
                table.driver = value
                if i < len(words) and words[i].startswith('"'):
                    table.options = words[i].strip('"')
                    i += 1
        elif w in TABLE_WORDS:
            table.words.add(w)
            i += 1
        else:
            fail(lineno, f'unknown word {w}')
    if table.prefix is None:
        fail(lineno, 'table without a prefix')
    if ('per-thread' in table.words) == ('process-wide' in table.words):
        fail(lineno, 'a table is either per-thread or process-wide')


def parse_field(table, label, type_text, lineno):
    name = own_name(table, label, lineno)
    m = re.match(r'^(BYTE|SHORT|LONG|REAL|DATE|TIME)$|^(STRING|CSTRING)\((\d+)\)$|^DECIMAL\((\d+),(\d+)\)$',
                 type_text)
    if not m:
        fail(lineno, f'unknown type {type_text}')
    if m.group(1):
        field = Field(name, m.group(1), 0, 0)
    elif m.group(2):
        field = Field(name, m.group(2), int(m.group(3)), 0)
    else:
        field = Field(name, 'DECIMAL', int(m.group(4)), int(m.group(5)))
    if any(f.name == name for f in table.fields):
        fail(lineno, f'field {label} declared twice')
    table.fields.append(field)


def own_name(table, label, lineno):
    prefix, sep, name = label.partition(':')
    if not sep or prefix != table.prefix:
        fail(lineno, f'{label} does not carry the prefix {table.prefix}:')
    if not NAME_RE.match(name):
        fail(lineno, f'{label}: the name is no identifier')
    return name


def parse_key(table, text, lineno):
    m = re.match(r'^(\S+)\s+(.*)$', text)
    if not m:
        fail(lineno, 'key without components')
    name = own_name(table, m.group(1), lineno)
    rest = m.group(2).split()
    words = []
    while rest and rest[0] in KEY_WORDS:
        words.append(rest.pop(0))
    if ('unique' in words or 'primary' in words) == ('duplicates' in words):
        fail(lineno, f'key {name}: either unique (or primary) or duplicates')
    if ('nocase' in words) == ('case' in words):
        fail(lineno, f'key {name}: either nocase or case')
    components = []
    for part in ' '.join(rest).split(','):
        bits = part.split()
        if not bits or len(bits) > 2 or (len(bits) == 2 and bits[1] != 'desc'):
            fail(lineno, f'key {name}: bad component "{part.strip()}"')
        field_name = own_name(table, bits[0], lineno)
        index = next((i for i, f in enumerate(table.fields) if f.name == field_name), None)
        if index is None:
            fail(lineno, f'key {name}: no field {bits[0]} in {table.label}')
        components.append((index, len(bits) == 2))
    if any(k.name == name for k in table.keys):
        fail(lineno, f'key {name} declared twice')
    table.keys.append(Key(name, words, components))


def parse(path):
    global _source
    _source = os.path.basename(path)
    tables = []
    current = None
    with open(path, encoding='utf-8') as source:
        for lineno, raw in enumerate(source, 1):
            line = raw.split('#', 1)[0].rstrip() if not raw.lstrip().startswith('#') else ''
            if not line.strip():
                continue
            if raw[0] not in ' \t' and line.strip() == 'end':
                if current is None:
                    fail(lineno, '"end" without a table')
                current = None
                continue
            if raw[0] not in ' \t':
                if current is not None:
                    fail(lineno, f'{current.label} has no "end"')
                m = re.match(r'^table\s+(\S+)\s+\((\d+)\)\s+(.*)$', line)
                if m:
                    current = Table(m.group(1), int(m.group(2)), lineno)
                    parse_header(split_words(m.group(3)), lineno, current)
                    tables.append(current)
                    continue
                m = re.match(r'^alias\s+(\S+)\s+\((\d+)\)\s+of\s+(\S+)\s+(.*)$', line)
                if m:
                    alias = Table(m.group(1), int(m.group(2)), lineno)
                    alias.alias_of = m.group(3)
                    parse_header(split_words(m.group(4)), lineno, alias)
                    tables.append(alias)
                    continue
                m = re.match(r'^layout\s+(\S+):\s+of\s+(\S+)\s+(.*)$', line)
                if m:
                    current = Table('', None, lineno)
                    current.layout_of = m.group(2)
                    if not NAME_RE.match(m.group(1)):
                        fail(lineno, f'bad prefix {m.group(1)}:')
                    current.prefix = m.group(1)
                    parse_header(split_words(m.group(3)), lineno, current)
                    tables.append(current)
                    continue
                fail(lineno, f'cannot read "{line.strip()}"')
            if current is None:
                fail(lineno, 'indented line outside a table')
            text = line.strip()
            if text.startswith('key '):
                parse_key(current, text[4:].strip(), lineno)
            else:
                parts = text.split()
                if len(parts) not in (2, 4) or (len(parts) == 4 and parts[2] != 'code'):
                    fail(lineno, f'cannot read "{text}"')
                parse_field(current, parts[0], parts[1], lineno)
                if len(parts) == 4:
                    if not NAME_RE.match(parts[3]):
                        fail(lineno, f'{parts[0]}: the code name {parts[3]} is no identifier')
                    current.fields[-1].code = parts[3]
    if current is not None:
        fail(current.line, f'{current.label or current.prefix} has no "end"')
    return tables


def split_layouts(declared):
    """The numbered tables and the old stored layouts of one declaration source."""
    return ([t for t in declared if t.layout_of is None], [t for t in declared if t.layout_of is not None])


def check_layouts(layouts, tables):
    """An old layout names a table (not an alias) and takes its file and its name inside it."""
    by_label = {t.label: t for t in tables}
    prefixes = {t.prefix for t in tables}
    for t in layouts:
        base = by_label.get(t.layout_of)
        if base is None or base.alias_of is not None:
            fail(t.line, f'layout {t.prefix}: {t.layout_of} is no table')
        if t.prefix in prefixes:
            fail(t.line, f'prefix {t.prefix}: used twice')
        prefixes.add(t.prefix)
        if not t.fields:
            fail(t.line, f'layout {t.prefix}: has no fields')
        t.file, t.driver, t.options = base.file, base.driver, base.options
        t.in_file = base.label if base.in_file is None else base.in_file
    return layouts


def check(tables, count=TABLE_COUNT):
    numbers = sorted(t.number for t in tables)
    if numbers != list(range(1, count + 1)):
        raise DeclError(f'the table numbers are not 1 to {count} without gaps')
    by_label = {}
    prefixes = set()
    for t in tables:
        if t.label in by_label:
            fail(t.line, f'{t.label} declared twice')
        by_label[t.label] = t
        if t.prefix in prefixes:
            fail(t.line, f'prefix {t.prefix}: used twice')
        prefixes.add(t.prefix)
    for t in tables:
        if t.alias_of is None:
            if not t.fields:
                fail(t.line, f'{t.label} has no fields')
            continue
        base = by_label.get(t.alias_of)
        if base is None or base.alias_of is not None:
            fail(t.line, f'{t.label}: {t.alias_of} is no table')
        t.fields, t.keys = base.fields, base.keys
        # An alias names the table it declares again, inside the same file.
        t.file, t.driver, t.options = base.file, base.driver, base.options
        t.in_file = base.label if base.in_file is None else base.in_file
    for t in tables:
        clash = {f.code for f in t.fields} & {k.name for k in t.keys}
        if clash or 'table' in {f.code for f in t.fields}:
            fail(t.line, f'{t.label}: a field and a key share the name {sorted(clash)}')
    return sorted(tables, key=lambda t: t.number)


def cxx_string(text):
    out = []
    for ch in text:
        if ch in '\\"':
            out.append('\\' + ch)
        elif ord(ch) < 0x80:
            out.append(ch)
        else:
            out.append(''.join(f'\\x{b:02x}' for b in ch.encode('utf-8')))
            out.append('""')  # a hex escape must not swallow the next character
    return '"' + ''.join(out) + '"'


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding='utf-8') as old:
            if old.read() == text:
                return
    with open(path, 'w', encoding='utf-8') as new:
        new.write(text)


def check_apart(tables, library):
    """The library's tables share no label and no prefix with the application's."""
    labels = {t.label for t in tables}
    prefixes = {t.prefix for t in tables}
    for t in library:
        if t.label in labels or t.prefix in prefixes:
            raise DeclError(f'{t.label} (prefix {t.prefix}:) is declared by the application tables too')


def generated_from(source):
    return f'// Generated from data/{source} by data/generate_tables.py: do not edit.'


def rows(tables, source='tables.decl'):
    # Fields and keys of a table and of its aliases are one set of rows; an alias points at
    # the rows of its table.
    out = [generated_from(source), '']
    field_rows, key_rows, component_rows = [], [], []
    spans = {}
    for t in tables:
        if t.alias_of is not None:
            continue
        span_of = t.label or t.prefix
        first_field, first_key = len(field_rows), len(key_rows)
        for f in t.fields:
            field_rows.append(f'    {{{cxx_string(f.name)}, rt::FieldType::{TYPES[f.type]}, {f.size}, {f.places}}},')
        for k in t.keys:
            flags = ' | '.join(name for name, on in (('kPrimary', k.primary), ('kUnique', k.unique),
                                                      ('kNoCase', k.nocase), ('kSkipEmpty', k.skip_empty)) if on)
            key_rows.append(f'    {{{cxx_string(k.name)}, {flags or 0}, {len(component_rows)}, {len(k.components)}}},')
            for index, desc in k.components:
                component_rows.append(f'    {{{index}, {"true" if desc else "false"}}},')
        spans[span_of] = (first_field, len(t.fields), first_key, len(t.keys))
    out.append('constexpr FieldRow kFieldRows[] = {')
    out += field_rows
    out += ['};', '', 'constexpr KeyRow kKeyRows[] = {']
    out += key_rows
    out += ['};', '', 'constexpr ComponentRow kComponentRows[] = {']
    out += component_rows
    out += ['};', '', '// In the order of the directory: row i is table number (or ordinal) i + 1.',
            'constexpr TableRow kTableRows[] = {']
    for t in tables:
        first_field, field_count, first_key, key_count = spans[t.alias_of or t.label or t.prefix]
        flags = ' | '.join(name for name, on in (('kPerThread', 'per-thread' in t.words),
                                                  ('kCreate', 'create' in t.words),
                                                  ('kReuse', 'reuse' in t.words)) if on)
        in_file = t.label if t.in_file is None else t.in_file
        out.append(f'    {{{cxx_string(t.label)}, {cxx_string(t.prefix)}, {cxx_string(t.file)}, '
                   f'{cxx_string(in_file)}, {cxx_string(t.alias_of or "")}, rt::FileDriver::{DRIVERS[t.driver]}, '
                   f'{cxx_string(t.options)}, {flags or 0}, {first_field}, {field_count}, {first_key}, {key_count}}},')
    out += ['};', '']
    return '\n'.join(out)


def handles(t, source='tables.decl', base=0):
    # base: the number before the set's first table (the library's tables follow the application's).
    number = base + t.number
    out = [generated_from(source),
           '#pragma once', '', '#include "data/table_handle.h"', '',
           f'// {t.label}, prefix {t.prefix}:' + (f', alias of {t.alias_of}' if t.alias_of else ''),
           f'namespace {t.label} {{', '',
           f'inline constexpr data::TableHandle table{{{number}}};', '']
    for i, f in enumerate(t.fields):
        out.append(f'inline constexpr data::FieldHandle {f.code}{{{number}, {i}, '
                   f'rt::FieldType::{TYPES[f.type]}, {f.size}, {f.places}}};')
    if t.keys:
        out.append('')
    for i, k in enumerate(t.keys):
        out.append(f'inline constexpr data::KeyHandle {k.name}{{{number}, {i}}};')
    out += ['', f'}} // namespace {t.label}', '']
    return '\n'.join(out)


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        tables, layouts = split_layouts(parse(argv[1]))
        tables = check(tables)
        layouts = check_layouts(layouts, tables)
        library = []
        if len(argv) == 4:
            library = check(parse(argv[3]), LIBRARY_TABLE_COUNT)
            check_apart(tables, library)
    except DeclError as error:
        print(error, file=sys.stderr)
        return 1
    out_dir = argv[2]
    os.makedirs(os.path.join(out_dir, 'tables'), exist_ok=True)
    write_if_changed(os.path.join(out_dir, 'application_table_rows.inc'), rows(tables))
    write_if_changed(os.path.join(out_dir, 'old_layout_rows.inc'), rows(layouts))
    for t in tables:
        write_if_changed(os.path.join(out_dir, 'tables', t.label + '.h'), handles(t))
    if library:
        source = os.path.basename(argv[3])
        write_if_changed(os.path.join(out_dir, 'library_table_rows.inc'), rows(library, source))
        for t in library:
            write_if_changed(os.path.join(out_dir, 'tables', t.label + '.h'), handles(t, source, TABLE_COUNT))
    all_tables = [generated_from('tables.decl'),
                  '// Every table\'s handles; a file that needs a few tables includes their own headers.',
                  '#pragma once', '']
    all_tables += [f'#include "data/tables/{t.label}.h"' for t in tables + library]
    write_if_changed(os.path.join(out_dir, 'all_tables.h'), '\n'.join(all_tables) + '\n')
    # The stamp tells the build that the outputs are current even where they kept their old
    # contents (and their old times, so that nothing including them is compiled again).
    with open(os.path.join(out_dir, 'tables.stamp'), 'w', encoding='utf-8') as stamp:
        stamp.write('\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
