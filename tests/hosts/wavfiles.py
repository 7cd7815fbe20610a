"""WAV files for the host tests (standard library only: Debian's python3
alone must do): 32-bit float written, float or integer PCM read."""
import array
import struct
import sys


def write_float_wav(path, channels, rate):
    frames = array.array("f", [x for pair in zip(*channels) for x in pair])
    if sys.byteorder != "little":
        frames.byteswap()
    data = frames.tobytes()
    header = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
              + struct.pack("<IHHIIHH", 16, 3, len(channels), rate, rate * 4 * len(channels), 4 * len(channels), 32)
              + b"data" + struct.pack("<I", len(data)))
    with open(path, "wb") as f:
        f.write(header + data)


def read_wav(path):
    """(rate, channels as lists of floats, (format tag, bits))."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF WAVE file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, bits = fmt
    if tag == 3 and bits == 32:
        values, scale = array.array("f", samples[: len(samples) // 4 * 4]), 1.0
    elif tag == 1 and bits in (16, 32):
        width = bits // 8
        values = array.array("h" if bits == 16 else "i", samples[: len(samples) // width * width])
        scale = 1.0 / (1 << (bits - 1))
    else:
        raise ValueError(f"{path}: format tag {tag} with {bits} bits")
    if sys.byteorder != "little":
        values.byteswap()
    frames = len(values) // channels
    return rate, [[x * scale for x in values[c::channels][:frames]] for c in range(channels)], (tag, bits)
