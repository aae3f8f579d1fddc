// run(step): one step of worker.mjs in a new module Worker; resolves to what
// the Worker answers.
window.run = (step) =>
  new Promise((resolve, reject) => {
    const worker = new Worker(new URL("./worker.mjs", import.meta.url), { type: "module" });
    worker.onmessage = ({ data }) => {
      worker.terminate();
      resolve(data);
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new Error(`the Worker failed: ${event.message}`));
    };
    worker.postMessage({ step });
  });
