#!/usr/bin/env python3
# Copies a UTF-8 C++ source with its narrow literals in code page 932, for compilers without
# that execution character set (clang): every non-ASCII character inside an unprefixed string
# or character literal becomes octal escapes of its code page 932 bytes. Comments, prefixed
# literals (u8, u, U, L) and raw strings are copied as they are.
# Usage: cp932_literals.py input.cpp output.cpp
import os
import sys


def escape(character):
    return ''.join('\\%03o' % byte for byte in character.encode('cp932'))


def convert(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            out.append(text[i:end])
            i = end
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(text[i:end])
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            # The identifier characters right before the quote are the literal's prefix.
            start = i
            while start > 0 and (text[start - 1].isalnum() or text[start - 1] == '_'):
                start -= 1
            prefix = text[start:i]
            if c == '"' and prefix.endswith('R'):
                open_paren = text.index('(', i)
                closing = ')' + text[i + 1:open_paren] + '"'
                end = text.index(closing, open_paren) + len(closing)
                out.append(text[i:end])
                i = end
                continue
            plain = prefix == '' or not any(prefix == p or prefix.endswith(p) for p in ('u8', 'u', 'U', 'L'))
            out.append(c)
            i += 1
            while i < n and text[i] != c:
                if text[i] == '\\':
                    out.append(text[i:i + 2])
                    i += 2
                    continue
                out.append(escape(text[i]) if plain and ord(text[i]) > 0x7F else text[i])
                i += 1
            out.append(c)
            i += 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding='utf-8') as f:
        text = f.read()
    converted = convert(text)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    # Written beside the target and renamed, as two programs' builds may make the same copy.
    partial = '%s.%d' % (target, os.getpid())
    with open(partial, 'w', encoding='utf-8') as f:
        f.write('#line 1 "%s"\n' % source)
        f.write(converted)
    os.replace(partial, target)


if __name__ == '__main__':
    main()
