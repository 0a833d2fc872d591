#!/usr/bin/env python3
"""Writes engine.js: the template with the WebAssembly module as base64."""
import base64
import sys


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_engine_js.py ENGINE.wasm ENGINE.js.in ENGINE.js")
    wasm_path, template_path, out_path = sys.argv[1:]
    with open(wasm_path, "rb") as f:
        wasm = f.read()
    if wasm[:4] != b"\0asm":
        sys.exit(f"{wasm_path}: not a WebAssembly module")
    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    marker = "@ENGINE_WASM_BASE64@"
    if template.count(marker) != 1:
        sys.exit(f"{template_path}: needs exactly one {marker}")
    text = template.replace(marker, base64.b64encode(wasm).decode("ascii"))
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
