#!/usr/bin/env python3
"""The generator refuses a malformed declaration and names the line; it accepts a good one."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, '..', 'generate_tables.py')
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, '..'))
import generate_tables  # noqa: E402

GOOD_TABLE = '''table AA15 (1)  prefix AA15:  file LPU_MT.TPS  per-thread create reuse
    AA15:IDMT   STRING(40)
    AA15:СPO    SHORT
    AA15:DT     DATE
    key AA15:KIDMT   primary nocase skip-empty   AA15:IDMT
    key AA15:KDT     duplicates case             AA15:DT desc, AA15:СPO
end
'''


def parse(text):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'tables.decl')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return generate_tables.parse(path)


class Parse(unittest.TestCase):
    def test_good_table(self):
        [t] = parse(GOOD_TABLE)
        self.assertEqual((t.label, t.number, t.prefix, t.file), ('AA15', 1, 'AA15', 'LPU_MT.TPS'))
        self.assertEqual([f.name for f in t.fields], ['IDMT', 'СPO', 'DT'])
        self.assertEqual((t.fields[0].type, t.fields[0].size), ('STRING', 40))
        key = t.keys[0]
        self.assertTrue(key.primary and key.unique and key.nocase and key.skip_empty)
        self.assertEqual(t.keys[1].components, [(2, True), (1, False)])
        self.assertFalse(t.keys[1].unique or t.keys[1].nocase)

    def test_a_field_handle_may_take_a_code_name(self):
        [t] = parse(GOOD_TABLE.replace('    AA15:DT     DATE\n', '    AA15:DT     DATE  code DATE_IN\n', 1))
        self.assertEqual((t.fields[2].name, t.fields[2].code), ('DT', 'DATE_IN'))
        handles = generate_tables.handles(t)
        self.assertIn('FieldHandle DATE_IN{', handles)
        self.assertNotIn('FieldHandle DT{', handles)
        self.assertIn('"DT", rt::FieldType::Date', generate_tables.rows([t]))

    def test_malformed(self):
        cases = [
            ('    AA15:DT     DATE\n', '    AA15:DT     DATE\n    AA15:DT     LONG\n', 'declared twice'),
            ('AA15:DT desc, AA15:СPO', 'AA15:DX', 'no field AA15:DX'),
            ('    AA15:DT     DATE', '    AA15:DT     DATUM', 'unknown type'),
            ('    AA15:DT     DATE', '    AA1:DT      DATE', 'does not carry the prefix'),
            ('duplicates case', 'case', 'either unique'),
            ('duplicates case', 'duplicates', 'either nocase'),
            ('per-thread create', 'create', 'per-thread or process-wide'),
            ('end\n', '', 'has no "end"'),
            ('AA15:DT desc', 'AA15:DT down', 'bad component'),
            ('    AA15:DT     DATE', '    AA15:DT     DATE  handle X', 'cannot read'),
            ('    AA15:DT     DATE', '    AA15:DT     DATE  code 9X', 'is no identifier'),
        ]
        for old, new, message in cases:
            with self.subTest(message):
                text = GOOD_TABLE.replace(old, new, 1)
                self.assertNotEqual(text, GOOD_TABLE)
                with self.assertRaises(generate_tables.DeclError) as caught:
                    parse(text)
                self.assertIn(message, str(caught.exception))
                self.assertRegex(str(caught.exception), r'^tables\.decl:\d+: ')


class Layouts(unittest.TestCase):
    LAYOUT = GOOD_TABLE + '''layout AA15O: of AA15  per-thread create reuse
    AA15O:IDMT   STRING(20)
    key AA15O:KIDMT   primary nocase skip-empty   AA15O:IDMT
end
'''

    def test_layout_takes_its_tables_file(self):
        tables, [layout] = generate_tables.split_layouts(parse(self.LAYOUT))
        generate_tables.check_layouts([layout], tables)
        self.assertEqual((layout.label, layout.prefix, layout.file, layout.in_file),
                         ('', 'AA15O', 'LPU_MT.TPS', 'AA15'))
        self.assertIn('"IDMT", rt::FieldType::String, 20', generate_tables.rows([layout]))

    def test_layout_of_no_table(self):
        tables, layouts = generate_tables.split_layouts(parse(self.LAYOUT.replace('of AA15', 'of AA16')))
        with self.assertRaises(generate_tables.DeclError) as caught:
            generate_tables.check_layouts(layouts, tables)
        self.assertIn('AA16 is no table', str(caught.exception))


class Check(unittest.TestCase):
    def test_numbers_must_cover_the_directory(self):
        with self.assertRaises(generate_tables.DeclError) as caught:
            generate_tables.check(parse(GOOD_TABLE))
        self.assertIn('1 to 191', str(caught.exception))

    def test_declaration_source_generates(self):
        with tempfile.TemporaryDirectory() as out:
            result = subprocess.run([sys.executable, GENERATOR, os.path.join(HERE, '..', 'tables.decl'), out],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(len(os.listdir(os.path.join(out, 'tables'))), 191)
            self.assertTrue(os.path.exists(os.path.join(out, 'application_table_rows.inc')))

    def test_the_library_tables_follow_the_application_tables(self):
        library = os.path.join(HERE, '..', 'library_tables.decl')
        with tempfile.TemporaryDirectory() as out:
            result = subprocess.run([sys.executable, GENERATOR, os.path.join(HERE, '..', 'tables.decl'), out,
                                     library], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(len(os.listdir(os.path.join(out, 'tables'))), 200)
            with open(os.path.join(out, 'tables', 'PROPS.h'), encoding='utf-8') as f:
                self.assertIn('table{192}', f.read())
            with open(os.path.join(out, 'tables', 'ZSQL.h'), encoding='utf-8') as f:
                self.assertIn('FIELDS{200, 17, rt::FieldType::CString, 64001, 0}', f.read())
            with open(os.path.join(out, 'library_table_rows.inc'), encoding='utf-8') as f:
                self.assertEqual(f.read().count('rt::FileDriver::'), 9)

    def test_a_library_table_is_apart_from_the_application_tables(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'library_tables.decl')
            with open(path, 'w', encoding='utf-8') as f:
                f.write(GOOD_TABLE)
            library = generate_tables.parse(path)
            with self.assertRaises(generate_tables.DeclError) as caught:
                generate_tables.check(library, 9)
            self.assertIn('1 to 9', str(caught.exception))
            with self.assertRaises(generate_tables.DeclError) as caught:
                generate_tables.check_apart(parse(GOOD_TABLE), library)
            self.assertIn('AA15', str(caught.exception))
            with open(path, 'w', encoding='utf-8') as f:
                f.write(GOOD_TABLE.replace('DATE', 'DATUM', 1))
            with self.assertRaises(generate_tables.DeclError) as caught:
                generate_tables.parse(path)
            self.assertRegex(str(caught.exception), r'^library_tables\.decl:\d+: unknown type')


if __name__ == '__main__':
    unittest.main()
