#!/usr/bin/env python3
"""A real S3-compatible server for the upload tests: moto's threaded server on a free loopback
port with IAM authentication on, so that every request's Signature Version 4 is checked.

Prints one JSON line: {"endpoint", "region", "bucket", "full": {accessKey, secretKey},
"noPut": {accessKey, secretKey}}; the "noPut" key may do everything but PutObject. Then answers
one JSON line per command line read from standard input ({"list": true} or {"get": key}), and
stops when standard input closes. Request logs go to standard error.
"""
import base64
import json
import os
import sys
import urllib.request

# IAM authentication on: after the first four requests every request must be signed.
os.environ["INITIAL_NO_AUTH_ACTION_COUNT"] = "4"
os.environ.setdefault("AWS_DEFAULT_REGION", "us-east-1")

try:
    import boto3
    from botocore.config import Config
    from moto.server import ThreadedMotoServer
except ImportError as error:
    print(json.dumps({"error": f"moto is not installed ({error}); install moto with boto3"}), flush=True)
    sys.exit(3)

REGION = "us-east-1"
BUCKET = "vantle-shots"


def client(service, endpoint, key=None):
    kwargs = {"endpoint_url": endpoint, "region_name": REGION,
              "config": Config(s3={"addressing_style": "path"}, retries={"max_attempts": 1})}
    kwargs["aws_access_key_id"] = key["accessKey"] if key else "setup"
    kwargs["aws_secret_access_key"] = key["secretKey"] if key else "setup"
    return boto3.client(service, **kwargs)


def set_unauthenticated_requests(endpoint, count):
    # moto's own switch: the next `count` requests go unchecked, every later one is authenticated.
    request = urllib.request.Request(f"{endpoint}/moto-api/reset-auth", data=str(count).encode(), method="POST",
                                     headers={"Content-Type": "text/plain"})
    urllib.request.urlopen(request).read()


def plain_key(iam, user):
    # moto mistakes "+" in a secret for a blank when it checks a signature: keep such keys out.
    while True:
        made = iam.create_access_key(UserName=user)["AccessKey"]
        if "+" not in made["SecretAccessKey"]:
            return {"accessKey": made["AccessKeyId"], "secretKey": made["SecretAccessKey"]}
        iam.delete_access_key(UserName=user, AccessKeyId=made["AccessKeyId"])


def main():
    server = ThreadedMotoServer(ip_address="127.0.0.1", port=0, verbose=False)
    server.start()
    host, port = server.get_host_and_port()
    endpoint = f"http://{host}:{port}"

    # Setting up may take more than four requests (a key with "+" is made again), so the count
    # is lifted for it and then set to none left: from here on every request is checked.
    set_unauthenticated_requests(endpoint, "inf")
    iam = client("iam", endpoint)
    everything = json.dumps({"Version": "2012-10-17",
                             "Statement": [{"Effect": "Allow", "Action": "*", "Resource": "*"}]})
    iam.create_user(UserName="full")
    iam.put_user_policy(UserName="full", PolicyName="all", PolicyDocument=everything)
    full = plain_key(iam, "full")
    no_put = json.dumps({"Version": "2012-10-17", "Statement": [
        {"Effect": "Allow", "Action": "*", "Resource": "*"},
        {"Effect": "Deny", "Action": "s3:PutObject", "Resource": "*"}]})
    iam.create_user(UserName="noput")
    iam.put_user_policy(UserName="noput", PolicyName="noput", PolicyDocument=no_put)
    limited = plain_key(iam, "noput")
    client("s3", endpoint).create_bucket(Bucket=BUCKET)
    set_unauthenticated_requests(endpoint, 0)

    print(json.dumps({"endpoint": endpoint, "region": REGION, "bucket": BUCKET,
                      "full": full, "noPut": limited}), flush=True)
    s3 = client("s3", endpoint, full)
    try:
        for line in sys.stdin:
            print(json.dumps(answer(s3, json.loads(line))), flush=True)
    finally:
        server.stop()


def answer(s3, command):
    """What the bucket holds, read with botocore: {"list": true} or {"get": key}."""
    try:
        if command.get("list"):
            listed = s3.list_objects_v2(Bucket=BUCKET)
            return {"keys": [entry["Key"] for entry in listed.get("Contents", [])]}
        got = s3.get_object(Bucket=BUCKET, Key=command["get"])
        return {"body": base64.b64encode(got["Body"].read()).decode(),
                "contentType": got.get("ContentType"), "cacheControl": got.get("CacheControl")}
    except Exception as error:  # the test reads the reason
        return {"error": str(error)}


if __name__ == "__main__":
    main()
