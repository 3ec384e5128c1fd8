// Reads requests as JSON, one a line, from stdin and prints, one a line, the Authorization header
// the independent signer gives each:
//   {"method", "host", "path" (percent-encoded as sent), "query" (encoded, "a=1&b=2"),
//    "headers" {name: value}, "payloadHash", "date" ("yyyyMMddTHHmmssZ"),
//    "accessKeyId", "secretAccessKey", "region", "service"}
// S3 rules: the path is signed as sent (no second encoding, no normalising) and the header
// x-amz-content-sha256 carries the payload hash.
"use strict";
const path = require("path");
const tools = process.env.TESSAPLUME_TEST_TOOLS;
const fromTools = (name) => require(path.join(tools, "node_modules", name));
const { SignatureV4 } = fromTools("@smithy/signature-v4");
const { Sha256 } = fromTools("@aws-crypto/sha256-js");

function parseDate(text) {
    const m = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z$/.exec(text);
    if (!m)
        throw new Error(`bad date: ${text}`);
    return new Date(Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]));
}

// The signer encodes query names and values itself, so it takes them decoded.
function parseQuery(encoded) {
    const query = {};
    if (!encoded)
        return query;
    for (const piece of encoded.split("&")) {
        const equals = piece.indexOf("=");
        const name = decodeURIComponent(equals < 0 ? piece : piece.slice(0, equals));
        const value = equals < 0 ? "" : decodeURIComponent(piece.slice(equals + 1));
        if (name in query)
            query[name] = [].concat(query[name], value);
        else
            query[name] = value;
    }
    return query;
}

async function main() {
    const chunks = [];
    for await (const chunk of process.stdin)
        chunks.push(chunk);
    const lines = Buffer.concat(chunks).toString("utf8").split("\n").filter((line) => line.trim());
    for (const line of lines)
        process.stdout.write((await authorization(JSON.parse(line))) + "\n");
}

async function authorization(input) {
    const signer = new SignatureV4({
        credentials: { accessKeyId: input.accessKeyId, secretAccessKey: input.secretAccessKey },
        region: input.region,
        service: input.service,
        sha256: Sha256,
        uriEscapePath: false,
        applyChecksum: true,
    });
    const headers = { host: input.host, "x-amz-content-sha256": input.payloadHash };
    for (const [name, value] of Object.entries(input.headers || {}))
        headers[name.toLowerCase()] = value;
    const request = {
        method: input.method,
        protocol: "http:",
        hostname: input.host,
        path: input.path,
        query: parseQuery(input.query),
        headers,
    };
    const signed = await signer.sign(request, { signingDate: parseDate(input.date) });
    return signed.headers.authorization;
}

main().catch((error) => {
    process.stderr.write(String(error && error.stack ? error.stack : error) + "\n");
    process.exit(1);
});
