// The start: the module, the first layout, and the focus where the form
// puts it.

ready = new Promise((resolve) => {
    TagwellModule({
        page,
        onRuntimeInitialized() {
            module = this;
            module._tagwellMeasure();
            historyChanged();
            sizeBuffer = module._tagwellBuffer(8);
            layOut();
            window.addEventListener('resize', layOut);
            resolve();
        },
    });
});
// The focus at start is the form's, given as the windows give it at
// their first activation.
document.getElementById(body.dataset.focusAtStart).focus();
