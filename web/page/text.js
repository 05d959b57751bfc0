// Texts in and out of the module's memory, exactly: UTF-16, code unit by
// code unit, where a TextEncoder or TextDecoder would replace lone
// surrogates. A text the module found free of them comes out by the
// decoder, which is faster.
const Chunk = 8192;
const decoder = new TextDecoder('utf-16le', { ignoreBOM: true });
function copyIn(text, into) {
    const heap = module.HEAPU16;
    const at = into >>> 1;
    for (let i = 0; i < text.length; ++i)
        heap[at + i] = text.charCodeAt(i);
}
function copyOut(from, length, wellFormed) {
    if (wellFormed)
        return decoder.decode(module.HEAPU8.subarray(from, from + 2 * length));
    const heap = module.HEAPU16;
    const at = from >>> 1;
    const parts = [];
    for (let i = 0; i < length; i += Chunk)
        parts.push(String.fromCharCode.apply(null, heap.subarray(at + i, at + Math.min(length, i + Chunk))));
    return parts.join('');
}
function answer() {
    return copyOut(module._tagwellAnswer(), module._tagwellAnswerLength());
}
