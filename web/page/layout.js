// The text area's size by the core's resize rule, in twips; the viewport is
// the client area.

let sizeBuffer = 0;
function layOut() {
    const client = document.documentElement;
    if (!module._tagwellTextAreaSize(client.clientWidth * twipsPerPixel, client.clientHeight * twipsPerPixel,
                                     sizeBuffer))
        return;
    const size = module.HEAPF64.subarray(sizeBuffer >>> 3, (sizeBuffer >>> 3) + 2);
    area.style.width = `${size[0] / twipsPerPixel}px`;
    area.style.height = `${size[1] / twipsPerPixel}px`;
}
