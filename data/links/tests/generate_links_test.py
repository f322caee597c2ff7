"""The link generator stops on every name it cannot find in the table declarations and on rows
that do not fit the child key; the real link source goes through."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, '..', 'generate_links.py')
LINKS = os.path.join(HERE, '..', 'links.decl')
TABLES = os.path.join(HERE, '..', '..', 'tables.decl')

GOOD = 'delete AA1 AA10 restrict AA10:KID : AA10:ID := AA1:ID ; rest: AA10:NAME lowest\n'


class GenerateLinksTest(unittest.TestCase):
    def run_generator(self, text=None):
        with tempfile.TemporaryDirectory() as folder:
            source = LINKS
            if text is not None:
                source = os.path.join(folder, 'links.decl')
                with open(source, 'w', encoding='utf-8') as f:
                    f.write(text)
            out = os.path.join(folder, 'out', 'link_rows.inc')
            result = subprocess.run([sys.executable, '-B', GENERATOR, source, TABLES, out],
                                    capture_output=True, text=True)
            rows = open(out, encoding='utf-8').read() if result.returncode == 0 else ''
            return result.returncode, result.stderr, rows

    def test_the_link_source_generates(self):
        code, err, rows = self.run_generator()
        self.assertEqual(code, 0, err)
        self.assertIn('{AA10::ID, AA1::ID, Carry::Same}', rows)
        self.assertIn('{LOV::TLPU, B2::T, Carry::TextAsNumber}', rows)
        self.assertEqual(rows.count('LinkUse::Delete'), 179)
        self.assertEqual(rows.count('LinkUse::Update'), 53)

    def test_the_library_link_source_generates(self):
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, 'library_link_rows.inc')
            result = subprocess.run([sys.executable, '-B', GENERATOR, '--library',
                                     os.path.join(HERE, '..', 'library_links.decl'),
                                     os.path.join(HERE, '..', '..', 'library_tables.decl'), out],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            rows = open(out, encoding='utf-8').read()
            self.assertEqual(rows.count('LinkUse::Delete'), 2)
            self.assertEqual(rows.count('LinkUse::Update'), 2)
            self.assertIn('{ZSQL::PGR, ZSQGP::PGR, Carry::Same}', rows)
            includes = open(os.path.join(folder, 'library_link_tables.inc'), encoding='utf-8').read()
            self.assertIn('#include "data/tables/ZSQGP.h"', includes)

    def test_a_good_row_with_a_continuation_line(self):
        code, err, rows = self.run_generator(
            'delete AA1 AA133 cascade AA133:KID : AA133:ID := AA1:ID\n'
            '    rest: AA133:IDU lowest, AA133:DU highest, AA133:VR highest\n')
        self.assertEqual(code, 0, err)
        self.assertIn('{AA133::DU, true}', rows)

    def test_a_shared_cascade_names_its_parent_key(self):
        code, err, rows = self.run_generator(
            'delete F12 F121 cascade F121:KID : F121:ID := F12:ID ; rest: F121:MAX lowest ; shared: F12:KID\n')
        self.assertEqual(code, 0, err)
        self.assertIn('F12::KID, true}', rows)
        code, err, rows = self.run_generator('delete F12 F121 cascade F121:KID : F121:ID := F12:ID ; '
                                             'rest: F121:MAX lowest\n')
        self.assertEqual(code, 0, err)
        self.assertNotIn('true}', rows)

    def test_faults_stop_the_build_with_their_line(self):
        cases = [
            ('delete AA1 AA99 restrict AA10:KID : AA10:ID := AA1:ID\n', 'no table AA99'),
            ('delete AA1 AA10 restrict AA10:KXX : AA10:ID := AA1:ID\n', 'no key AA10:KXX'),
            ('delete AA1 AA10 restrict AA10:KID : AA10:IDX := AA1:ID\n', 'no field AA10:IDX'),
            ('delete AA1 AA10 restrict AA10:KID : AA10:ID := AA15:IDMT\n', 'no field of AA1'),
            ('delete AA1 AA10 restrict AA10:KID : AA10:NAME := AA1:ID\n', 'do not lead the key'),
            ('delete AA1 AA10 restrict AA10:KID : AA10:ID := AA1:ID\n', 'not the rest of the key'),
            ('delete AA1 AA10 remove AA10:KID : AA10:ID := AA1:ID\n', 'unknown kind'),
            ('update AA1 AA10 clear AA10:KID : AA10:ID := AA1:ID ; rest: AA10:NAME lowest\n', 'unknown kind'),
            ('delete AA1 AA10 restrict AA10:KID : AA10:ID := AA1:ID as number ; rest: AA10:NAME lowest\n',
             'as number'),
            ('delete B2 LOV restrict LOV:KTLPU : LOV:TLPU := B2:T\n', 'no carry-over rule'),
            (GOOD + GOOD, 'a second delete link'),
            (GOOD.replace('restrict', 'cascade').replace('lowest', 'lowest ; first: AA11'),
             'has no delete link'),
            ('snapshot ZGUSER : ZGU:NUM LONG\n', 'declared SHORT'),
            ('    rest: AA10:NAME lowest\n', 'continuation line'),
            ('delete F12 F121 cascade F121:KID : F121:ID := F12:ID ; rest: F121:MAX lowest ; shared: F12:KTYP\n',
             'is not the link\'s parent fields'),
            ('delete F12 F121 restrict F121:KID : F121:ID := F12:ID ; rest: F121:MAX lowest ; shared: F12:KID\n',
             'belongs to a cascade on delete'),
            ('delete F12 F121 cascade F121:KID : F121:ID := F12:ID ; shared: F12:KID ; shared: F12:KID ; '
             'rest: F121:MAX lowest\n', '"shared:" twice'),
            ('delete F12 F121 cascade F121:KID : F121:ID := F12:ID ; rest: F121:MAX lowest ; shared: F12:KXX\n',
             'no key F12:KXX'),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                code, err, _ = self.run_generator(text)
                self.assertEqual(code, 1)
                self.assertIn('links.decl:', err)
                self.assertIn(message, err)


if __name__ == '__main__':
    unittest.main()
