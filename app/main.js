// The application object: wires the modules together and starts the page.
window.zavBootStarted = true;
