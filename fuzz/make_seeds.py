#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora from the tests' own fixtures.

String literals of the test sources become seeds of the target whose input they look like
(datagrams, settings files, statements); the demo clinic's scripts seed kovcall-mkdb; sox and
the MinGW toolchain, which the tests use too, make small wave images and a resource library.
Usage: make_seeds.py SOURCE_ROOT CORPUS_ROOT
"""
import hashlib
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

root = pathlib.Path(sys.argv[1])
out = pathlib.Path(sys.argv[2])

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def decode(body: str) -> bytes:
    """A C++ string literal's bytes as the product sees them: CP949 for text, escapes as written."""
    data = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c == '\\' and i + 1 < len(body):
            e = body[i + 1]
            if e == 'x':
                m = re.match(r'[0-9a-fA-F]{1,2}', body[i + 2:])
                data.append(int(m.group(0), 16))
                i += 2 + len(m.group(0))
                continue
            data += {'n': b'\n', 'r': b'\r', 't': b'\t', '0': b'\0'}.get(e, e.encode())
            i += 2
            continue
        data += c.encode('cp949', errors='replace')
        i += 1
    return bytes(data)


def literals(path: pathlib.Path):
    """Literals of a source file, adjacent ones joined as the compiler joins them."""
    text = path.read_text(encoding='utf-8')
    joined = re.sub(r'"\s*\n\s*"', '', text)
    for m in LITERAL.finditer(joined):
        yield decode(m.group(1))


def save(target: str, data: bytes):
    folder = out / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def tests(pattern: str):
    return sorted(root.glob(pattern))


for path in tests('tests/net/*.cpp'):
    for lit in literals(path):
        if lit.startswith(b'<') or b'^' in lit:
            for target in ('datagram', 'log', 'cp949'):
                save(target, lit)
            # The datagram target reads room settings from its first byte.
            for settings in (b'\x00', b'\x03', b'\x0b', b'\x17'):
                save('datagram', settings + lit)

for path in tests('tests/config/*.cpp') + tests('tests/app/*.cpp'):
    for lit in literals(path):
        if b'=' in lit and (b'[' in lit or b'\r\n' in lit):
            save('settings', lit)
            save('cp949', lit)

for path in tests('tests/jet/*.cpp') + tests('tests/waiting/*.cpp'):
    for lit in literals(path):
        low = lit.lower()
        if low.startswith((b'select', b'seek')):
            save('query', lit.decode('cp949', errors='replace').encode())
        elif re.search(rb'^[a-z0-9_() ]+ *(=|<>|<|>|is )', low):
            save('query', b'select code from list where ' +
                 lit.decode('cp949', errors='replace').encode())
        if low.startswith((b'create', b'insert')):
            save('mkdb', lit.decode('cp949', errors='replace').encode())

# The demo clinic's databases: the SQL of each here-document (the day list's rows are made by
# the script's shell loop, so its first lines alone are taken).
demo = (root / 'scripts/lib/demo-clinic.sh').read_text(encoding='utf-8')
for doc in re.findall(r"<<'SQL'\n(.*?)\nSQL\n", demo, re.S):
    save('mkdb', doc.encode())
for block in re.findall(r'echo "(CREATE TABLE [^"]*)"\n\s*echo "([^"]*)"', demo):
    save('mkdb', (' '.join(block)).encode())

tmp = pathlib.Path(tempfile.mkdtemp())
try:
    # Wave images as the voice tools write them, and in other layouts libsndfile reads.
    if shutil.which('sox'):
        formats = [['-e', 'signed', '-b', '16'], ['-e', 'unsigned', '-b', '8'],
                   ['-e', 'u-law'], ['-e', 'ms-adpcm'], ['-e', 'ima-adpcm'],
                   ['-e', 'floating-point', '-b', '32']]
        for n, fmt in enumerate(formats):
            wav = tmp / f'{n}.wav'
            subprocess.run(['sox', '-n', '-r', '8000', '-c', str(1 + n % 2)] + fmt +
                           [str(wav), 'synth', '0.02', 'sine', '440'], check=True)
            save('wave', wav.read_bytes())
    # A resource library with a recording, as the tests build them with windres.
    for prefix in ('x86_64-w64-mingw32-', 'i686-w64-mingw32-'):
        if not shutil.which(prefix + 'windres') or not (out / 'wave').exists():
            continue
        wave = next((out / 'wave').iterdir())
        rc = tmp / 'voices.rc'
        rc.write_text(f'1 WAVE "{wave}"\n101 WAVE "{wave}"\n2 RCDATA {{ "x" }}\n')
        obj, dll = tmp / 'voices.o', tmp / 'voices.dll'
        subprocess.run([prefix + 'windres', str(rc), '-O', 'coff', '-o', str(obj)], check=True)
        subprocess.run([prefix + 'ld', '-shared', '--entry=0', '-o', str(dll), str(obj)],
                       check=True)
        save('pe', dll.read_bytes())
finally:
    shutil.rmtree(tmp)

for target in sorted(p.name for p in out.iterdir()):
    print(f'{target}: {len(list((out / target).iterdir()))} seeds')
