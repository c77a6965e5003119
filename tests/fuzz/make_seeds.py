#!/usr/bin/env python3
# Writes the seed inputs of the fuzz targets from the project's sample data, into
# <corpus>/<target>/ for every target whose folder is still empty (a kept corpus is reused).
# Usage: make_seeds.py <project root> <corpus folder>
import os
import sys


def sample_records(root, name, count):
    with open(os.path.join(root, 'data', 'sample', name), 'rb') as f:
        text = f.read()
    records = [r.strip(b'\n') for r in text.split(b'\n\n') if r.strip()]
    return records[:count]


def fields_of(record):
    for line in record.split(b'\n'):
        line = line.rstrip(b'\r')
        if len(line) >= 3 and line[:3].isdigit():
            yield int(line[:3]), line[3:]


def packed_tag(tag):
    return bytes([(tag // 100) << 4 | (tag // 10) % 10, (tag % 10) << 4])


def packed_number(number):
    digits = '%08d' % (number % 100000000)
    return bytes(int(digits[i]) << 4 | int(digits[i + 1]) for i in range(0, 8, 2))


# One stored record: length word, then the body of layout A or B, the data area complemented
# when inverted.
def stored_record(record, layout_b, inverted, number):
    fields = list(fields_of(record))[:255]
    directory = b''.join(packed_tag(tag) + len(content).to_bytes(2, 'big') for tag, content in fields)
    data = b''.join(content for _, content in fields)
    if inverted:
        data = bytes(~b & 0xFF for b in data)
    if layout_b:
        body = b'\0' + directory + data + packed_number(number) + len(fields).to_bytes(2, 'big')
    else:
        body = bytes([len(fields)]) + directory + data + packed_number(number)
    return (len(body) + 2).to_bytes(2, 'big') + body


def write(folder, name, data):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def disc_image(folder, root):
    # A header sector with slot 0 at block 3 and one block of upper-level entries.
    image = bytearray(2048 * 3)
    image[3:6] = (3).to_bytes(3, 'big')
    image[2048:2048 + 11] = b'AAAAAAAA' + (4).to_bytes(3, 'big')
    image[2048 + 11:2048 + 13] = b'\xff\xff'
    write(folder, 'header', bytes(image))


def csv_codec(folder, root):
    lines = ['1,"title, with comma",\\"x\\",3', '検索,結果,"表示\\\\",,-123456789', ':comment\nA,B\n']
    for i, line in enumerate(lines):
        write(folder, 'line%d' % i, bytes([i, 0x85, 0x10 | ((i & 1) << 7), ord(','), 12]) + b'\n' + line.encode('cp932'))


def record_build(folder, root):
    records = sample_records(root, 'current.txt', 4) + sample_records(root, 'older.txt', 4)
    for i, record in enumerate(records):
        for flags in (0x00, 0x01, 0x03, 0x05, 0x11, 0x20 | 0x02, 0x40 | 0x01, 0x80 | 0x11):
            layout_b, inverted = bool(flags & 1), bool(flags & 2)
            data = stored_record(record, layout_b, inverted, 1000 + i)
            write(folder, 'record%d-%02x' % (i, flags), bytes([flags, 0x80 | (i * 3)]) + data)


def convert_record(folder, root):
    records = sample_records(root, 'current.txt', 6) + sample_records(root, 'older.txt', 6)
    for i, record in enumerate(records):
        for choice in (0x00, 0x01, 0x02, 0x03, 0x0A, 0x1A, 0x84):
            write(folder, 'record%d-%02x' % (i, choice), bytes([choice]) + record + b'\n')


def gai_table(folder, root):
    with open(os.path.join(root, 'data', 'ndlgai.txt'), 'rb') as f:
        table = f.read()[:3000]
    content = ('$A日常生活の美学#2D6A$F山本ゆうじ 著'.encode('cp932') + b'\x85\xa0\xf0\x40\x81\xaf')
    for level in range(8):
        write(folder, 'level%d' % level, bytes([level | 8, len(table) >> 8, len(table) & 0xFF]) + table + content)


def tagged_reader(folder, root):
    records = sample_records(root, 'current.txt', 5)
    text = b'\n\n'.join(records) + b'\n'
    write(folder, 'cp932', b'\0' + text)
    write(folder, 'crlf', b'\0' + text.replace(b'\n', b'\r\n'))
    write(folder, 'utf8', b'\1\xef\xbb\xbf' + text.decode('cp932').encode('utf-8'))


def marc21_crosswalk(folder, root):
    for i, record in enumerate(sample_records(root, 'dvd.txt', 4)):
        write(folder, 'record%d' % i, record + b'\n')
    extra = ('00100000001\n010$A4-480-02345-6$B（上）$D1200円\n101$Ajpn$Crus\n102$AJP\n'
             '251$A題#3021x〓■$F著$F訳\n551$Aダイ$Xdai\n677$A913$V9\n751$Aヨミ$B名$D1900-\n'
             '755$B団体\n909$Nabc\n990$Aローカル\n350本文\n').encode('cp932')
    write(folder, 'fields', extra + b'#1C41;\x85\x40\x1f\n')


def marc21_input(folder, root):
    # Small records in both forms, written by hand so that the seeds need no build.
    def iso(fields):
        directory, body = b'', b''
        for tag, data in fields:
            data = data.encode('utf-8') + b'\x1e'
            directory += tag.encode() + b'%04d%05d' % (len(data), len(body))
            body += data
        base = 24 + len(directory) + 1
        length = base + len(body) + 1
        return b'%05dnam a22%05d c 4500' % (length, base) + directory + b'\x1e' + body + b'\x1d'
    first = iso([('001', '00000001'), ('008', '980728s1969    ja ||||  |||||||| ||jpn  '),
                 ('245', '10\x1f6880-01\x1fa河童\x1fc芥川龍之介 著'), ('490', '0 \x1fa全集\x1f9299'),
                 ('880', '10\x1f6245-01/$1\x1faカッパ'), ('887', '  \x1fa100$A19980728\x1f2jpnmarc')])
    second = iso([('001', 'ocm1'), ('100', '1 \x1faAdams, Henry,\x1fd1838-1918.'),
                  ('650', ' 0\x1faUnited States\x1fxPolitics\x1fy1801-1809.'), ('500', '  \x1f81.1\\x\x1faNote $5')])
    write(folder, 'iso', first + b'\n' + second)
    write(folder, 'xml', ('<?xml version="1.0" encoding="UTF-8"?>\n<marc:collection '
                          'xmlns:marc="http://www.loc.gov/MARC21/slim"><marc:record>'
                          '<marc:leader>00000nam a2200000 c 4500</marc:leader>'
                          '<marc:controlfield tag="001">1</marc:controlfield>'
                          '<marc:datafield tag="245" ind1="1" ind2="0"><marc:subfield code="a">'
                          'T &amp; &#x6CB3;<![CDATA[<x>]]></marc:subfield></marc:datafield>'
                          '</marc:record><!-- c --></marc:collection>\n').encode('utf-8'))


def search_key(folder, root):
    samples = ['日本の文学　33', 'ISBN 4-10-109205-X', '昭和45 1970', 'ＮＤＣ（９）．１２', 'a*b+c/',
               '9784101092058', 'YA-12.3', '明治', '1970 1985', 'ﾆﾎﾝﾉﾌﾞﾝｶﾞｸ ｰ', 'ヴァイオリン・ソナタ']
    for i, text in enumerate(samples):
        write(folder, 'key%d' % i, bytes([(i * 23) & 0xFF, 200]) + text.encode('cp932'))


def field_table(folder, root):
    lines = [':comment', '251,,BLUE,タイトル,1,M3,0', '251,A,RED|REVERSE,本タイトル,2,5,1',
             '"270",B,3,"出版者, 発行",0,0,0', '999,Z,WHITE,' + 'ラベル' * 12 + ',9,9,9']
    write(folder, 'rows', '\r\n'.join(lines).encode('cp932') + b'\r\n')
    write(folder, 'many', '\n'.join('%d,,GREEN,L%d,1,2,3' % (i, i) for i in range(300)).encode())


def variant_table(folder, root):
    with open(os.path.join(root, 'data', 'ITAIS.TXT'), 'rb') as f:
        table = f.read()[:4000]
    key = '國學院大學の圖書館と舊字體'.encode('cp932')
    write(folder, 'table', len(table).to_bytes(2, 'big') + table + key)


def search_request(folder, root):
    lines = ['0,"日本$12","芥川$0$アクタガワ－リュウノスケ",,,"913",,,,,,,,,,,,,,,,"1970 1985",3',
             '1,國學院*大學,,"小説+物語$$小説－物語",出版/,,,"4-10-109205-X"',
             '-1,"a\\,b$1/2/3",x$99999999999,,,,,,,,,,,,a,jpn,eng,j']
    for i, line in enumerate(lines):
        for choice in range(4):
            write(folder, 'request%d-%d' % (i, choice), bytes([choice]) + line.encode('cp932'))


def format_template(folder, root):
    records = sample_records(root, 'dvd.txt', 3)
    for name in ('SHOSAI.DSP', 'SHOSAI.PRT', 'ICHIRAN.PRT', 'TAG.PRT'):
        with open(os.path.join(root, 'data', name), 'rb') as f:
            text = f.read()
        for i, record in enumerate(records):
            flags = (1 if name.endswith('PRT') else 0) | (2 if i == 2 else 0)
            write(folder, '%s-%d' % (name, i), bytes([flags]) + text + b'\0' + record + b'\n')


def lookup_browse(folder, root):
    # A header with the author index (slot 1) and NDC blocks (slots 12-15): a top block, a
    # second level, two leaf blocks of heading entries, then the NDC levels 0 and 1.
    def block(n):
        return (n - 2) * 2048
    image = bytearray(2048 * 20)
    pointers = {1: 3, 12: 7, 13: 8}
    order = [0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]
    for i, slot in enumerate(order):
        if slot in pointers:
            image[3 + 3 * i:6 + 3 * i] = pointers[slot].to_bytes(3, 'big')
    image[block(3):block(3) + 13] = bytes(8) + (4).to_bytes(3, 'big') + b'\xff\xff'
    image[block(4):block(4) + 13] = bytes(8) + (5).to_bytes(3, 'big') + b'\xff\xff'
    headings = ['芥川竜之介', '芥川龍之介', '夏目漱石', '森鴎外', '山田太郎']
    at = block(5)
    for number, heading in enumerate(headings * 12, 1):
        key = heading.encode('cp932') + bytes([0x30 + number % 10])
        sub = heading.encode('cp932')
        entry = bytes([len(key), len(sub)]) + key + sub + (number % 7 + 1).to_bytes(3, 'big') + \
            (1).to_bytes(2, 'big') + (9).to_bytes(3, 'big') + (1).to_bytes(2, 'big')
        if (at % 2048) + len(entry) >= 2047:
            at = at - at % 2048 + 2048
        image[at:at + len(entry)] = entry
        at += len(entry)
    image[at] = 0xFF
    ndc = b''.join(d.encode() + bytes([len(n.encode('cp932'))]) + n.encode('cp932')
                   for d, n in [('9', '文学'), ('8', '言語')]) + b'\xff'
    image[block(7):block(7) + len(ndc)] = ndc
    level1 = '91'.encode() + bytes([8]) + '日本文学'.encode('cp932') + b'\xff'
    image[block(8) + 9 * 2048:block(8) + 9 * 2048 + len(level1)] = level1
    write(folder, 'headings', bytes(image))


def webd_request(folder, root):
    bodies = ['UCHK=12,secret pw', 'UCLS=12,azwvfeoYKAJSO_I', 'C=OPEN,12,1799106429,7',
              'M=100&S=200&C=DVD&DF=2009&DS=0%2c%22%89%cd%93%b6%22', 'C=DVD&LS=1%2c%88%a8%90%ec%2c2',
              'C=DVD&NR=12%2c9', 'C=DVD&D=20000004']
    for i, body in enumerate(bodies):
        write(folder, 'body%d' % i, b'\x00' + body.encode('ascii'))
    write(folder, 'agent', b'\x01' + b'TALVO Ver.1.17a X U:00000012,azwvfeoYKAJSO_I')


def web_reply(folder, root):
    # Byte 0 the chunk size, byte 1 the buffer capacity (times 16) and the records wanted.
    records = sample_records(root, 'current.txt', 6)
    search = b':6/6\n' + b''.join(stored_record(r, True, True, 2000 + i) for i, r in enumerate(records))
    replies = {
        'search': search,
        'login': b':1\n1,12345678,1700000000,1,12345678,ABCdef-_0123456\n',
        'refused': ':MSG\nユーザ番号またはパスワードが正しくありません。\n'.encode('cp932'),
        'list': ':2\nDVD,"サンプル DVD",1,1\nCR,"当期",0,2\n'.encode('cp932'),
        'lookup': ':2\n"夏目, 漱石",12,5001\n"夏目, 鏡子",1,5003\n'.encode('cp932'),
        'record': b':1\n' + stored_record(records[0], True, True, 2000),
    }
    for name, reply in replies.items():
        for chunk, capacity in ((0, 0xFF), (1, 0x08), (7, 0x03), (255, 0x40)):
            write(folder, '%s-%d-%d' % (name, chunk, capacity), bytes([chunk, capacity]) + reply)


def disc_integrity(folder, root):
    # Damage groups | file | position (4) | value |: a flipped header byte, a flipped record
    # byte, a record file cut short.
    write(folder, 'header-bit', bytes([0]) + (0x203).to_bytes(4, 'big') + bytes([0x01]))
    write(folder, 'record-byte', bytes([1]) + (5000).to_bytes(4, 'big') + bytes([0x80]))
    write(folder, 'cut-records', bytes([1]) + (3000).to_bytes(4, 'big') + bytes([0]))


SEEDS = {
    'disc_image': disc_image,
    'disc_integrity': disc_integrity,
    'csv_codec': csv_codec,
    'record_build': record_build,
    'convert_record': convert_record,
    'gai_table': gai_table,
    'tagged_reader': tagged_reader,
    'search_key': search_key,
    'field_table': field_table,
    'variant_table': variant_table,
    'search_request': search_request,
    'format_template': format_template,
    'lookup_browse': lookup_browse,
    'marc21_crosswalk': marc21_crosswalk,
    'webd_request': webd_request,
    'web_reply': web_reply,
    'marc21_input': marc21_input,
}


def main():
    root, corpus = sys.argv[1], sys.argv[2]
    for name, make in SEEDS.items():
        folder = os.path.join(corpus, name)
        os.makedirs(folder, exist_ok=True)
        if not os.listdir(folder):
            make(folder, root)


if __name__ == '__main__':
    main()
